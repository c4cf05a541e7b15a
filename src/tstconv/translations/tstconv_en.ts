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
    <message numerus="yes">
        <source>%n empty option(s) left out, as Moodle leaves them out</source>
        <translation>
            <numerusform>%n empty option left out, as Moodle leaves it out</numerusform>
            <numerusform>%n empty options left out, as Moodle leaves them out</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>plaintext</name>
    <message numerus="yes">
        <source>%n error(s) in the text</source>
        <translation>
            <numerusform>%n error in the text</numerusform>
            <numerusform>%n errors in the text</numerusform>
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
        <source>the file ends with %n empty line(s) after its last question, which the testing program would read as the start of another</source>
        <translation>
            <numerusform>the file ends with %n empty line after its last question, which the testing program would read as the start of another</numerusform>
            <numerusform>the file ends with %n empty lines after its last question, which the testing program would read as the start of another</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>recover</name>
    <message numerus="yes">
        <source>%1  %2  %n question(s) for %3</source>
        <translation>
            <numerusform>%1  %2  %n question for %3</numerusform>
            <numerusform>%1  %2  %n questions for %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n question(s) of %1 written into %2</source>
        <translation>
            <numerusform>%n question of %1 written into %2</numerusform>
            <numerusform>%n questions of %1 written into %2</numerusform>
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
    <message numerus="yes">
        <source>%1: %n more problem(s) not listed</source>
        <translation>
            <numerusform>%1: %n more problem not listed</numerusform>
            <numerusform>%1: %n more problems not listed</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tstconv::edit</name>
    <message numerus="yes">
        <source>%n question(s)</source>
        <translation>
            <numerusform>%n question</numerusform>
            <numerusform>%n questions</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tstconv::merge</name>
    <message numerus="yes">
        <source>%n question(s)</source>
        <translation>
            <numerusform>%n question</numerusform>
            <numerusform>%n questions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tstconv::pack</name>
    <message numerus="yes">
        <source>%n picture(s) missing; --skip packs without them</source>
        <translation>
            <numerusform>%n picture missing; --skip packs without it</numerusform>
            <numerusform>%n pictures missing; --skip packs without them</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s)</source>
        <translation>
            <numerusform>%n picture</numerusform>
            <numerusform>%n pictures</numerusform>
        </translation>
    </message>
</context>
</TS>
