<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>convert</name>
    <message numerus="yes">
        <source>Nothing written: %n question(s) not taken; --skip writes the others</source>
        <translation>
            <numerusform>Nothing written: %n question not taken; --skip writes the others</numerusform>
            <numerusform>Nothing written: %n questions not taken; --skip writes the others</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>questionfile</name>
    <message numerus="yes">
        <source>%1 (and on %n more line(s))</source>
        <translation>
            <numerusform>%1 (and on %n more line)</numerusform>
            <numerusform>%1 (and on %n more lines)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>(marker at line %1, %n option(s))</source>
        <translation>
            <numerusform>(marker at line %1, %n option)</numerusform>
            <numerusform>(marker at line %1, %n options)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tstconv::check</name>
    <message numerus="yes">
        <source>%n error(s)</source>
        <translation>
            <numerusform>%n error</numerusform>
            <numerusform>%n errors</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n warning(s)</source>
        <translation>
            <numerusform>%n warning</numerusform>
            <numerusform>%n warnings</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n question(s)</source>
        <translation>
            <numerusform>%n question</numerusform>
            <numerusform>%n questions</numerusform>
        </translation>
    </message>
</context>
</TS>
