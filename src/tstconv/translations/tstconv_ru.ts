<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>questionfile</name>
    <message>
        <location filename="../../questionfile/reader.cpp" line="135"/>
        <source>a score line has no blanks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="138"/>
        <source>a score has no &quot;+&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="141"/>
        <source>&quot;-0&quot; is no score; write 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="145"/>
        <source>a score has no leading zeros</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="147"/>
        <source>the score is outside the 32-bit range, -2147483648 to 2147483647</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location filename="../../questionfile/reader.cpp" line="397"/>
        <source>%1 (and on %n more line(s))</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="409"/>
        <source>the file is empty; a question file holds at least one question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="453"/>
        <source>the file begins with a byte-order mark: it was saved as UTF-8 text, not in Windows-1251</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="460"/>
        <source>the file begins with a byte-order mark: it was saved as UTF-16 text, not in Windows-1251</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="475"/>
        <source>the file is UTF-8 text, not Windows-1251 (was it saved from a text editor?): the testing program would show its letters garbled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="491"/>
        <source>byte 0x98, which has no character in Windows-1251</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="506"/>
        <source>the line ends with LF alone, not CR LF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="512"/>
        <source>the line ends with CR alone, not CR LF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="519"/>
        <source>the last line is not ended by CR LF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="542"/>
        <source>a line of the question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="547"/>
        <source>the picture&apos;s path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="551"/>
        <source>an option&apos;s text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="555"/>
        <source>option %1 of question %2 has no text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="575"/>
        <source>the picture marker &quot;.&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="578"/>
        <source>the picture marker &quot;./&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="582"/>
        <source>the score line of an option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="586"/>
        <source>the score line of a question&apos;s last option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="591"/>
        <source>read as %1, though it looks like %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="602"/>
        <source>question %1 has no option with a positive score</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="615"/>
        <source>options %1 of question %2 share the top score %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location filename="../../questionfile/reader.cpp" line="631"/>
        <source>(marker at line %1, %n option(s))</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="672"/>
        <source>lines %1 to %2 read in two ways equally well: as the questions at lines %3, or as those at lines %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="703"/>
        <source>the question has only one option; a question has 2 to 6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="705"/>
        <source>the question has %1 options; a question has 2 to 6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="713"/>
        <source>&quot;%1&quot; is no score line: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="766"/>
        <source>the file ends after an option&apos;s text, where its score line was expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="770"/>
        <source>the file ends after a score line, where another option&apos;s text was expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="774"/>
        <source>the file ends after the picture marker &quot;./&quot;, where the picture&apos;s path was expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="780"/>
        <source>a score line (&quot;,&quot; or &quot;.&quot; and a whole number) was expected after the option&apos;s text on line %1, not &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="788"/>
        <source>the question that begins here has no picture marker (&quot;.&quot; or &quot;./&quot;) followed by its options and their score lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="795"/>
        <source>(the questions before line %1 read whole)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="827"/>
        <source>the picture &quot;%1&quot; is named by a Windows path, which does not exist on this machine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../questionfile/reader.cpp" line="835"/>
        <source>the picture &quot;%1&quot; does not exist on this machine</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tstconv</name>
    <message>
        <location filename="../commandline.cpp" line="9"/>
        <source>Exit codes:
  0  every file is as it should be (warnings allowed)
  1  a file has an error, or cannot be read or written
  2  the command line is wrong
  3  a file reads in two ways, and nothing else is wrong
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../commandline.cpp" line="23"/>
        <source>Usage: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../commandline.cpp" line="24"/>
        <location filename="../tstconv.cpp" line="55"/>
        <source>Examples:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../inputfile.cpp" line="12"/>
        <source>no such file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../inputfile.cpp" line="16"/>
        <source>a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../inputfile.cpp" line="20"/>
        <source>not a regular file (a pipe or a device)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../inputfile.cpp" line="24"/>
        <source>larger than 1 GiB: no question file is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../tstconv.cpp" line="30"/>
        <source>read question files back and say what is wrong with them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../tstconv.cpp" line="35"/>
        <source>Commands:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../tstconv.cpp" line="46"/>
        <source>tstconv COMMAND [options] FILE...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../tstconv.cpp" line="48"/>
        <source>checks quiz.tst</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../tstconv.cpp" line="50"/>
        <source>tells what check does</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../tstconv.cpp" line="52"/>
        <source>prints the version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../tstconv.cpp" line="81"/>
        <source>Reads and checks question files (.tst) of the tstwriter program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../tstconv.cpp" line="87"/>
        <source>the command to run (see Commands below)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../tstconv.cpp" line="92"/>
        <location filename="../tstconv.cpp" line="106"/>
        <location filename="../tstconv.cpp" line="115"/>
        <source>Try &quot;tstconv --help&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../tstconv.cpp" line="105"/>
        <source>No command given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../tstconv.cpp" line="114"/>
        <source>Unknown command: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tstconv::check</name>
    <message>
        <location filename="../check.cpp" line="21"/>
        <source>Question %1 (line %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="30"/>
        <source>Picture: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="48"/>
        <source>%1: error: cannot read the file: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="70"/>
        <source>error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="71"/>
        <source>warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="76"/>
        <source>%1: %2, %3, %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <location filename="../check.cpp" line="80"/>
        <source>%n error(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location filename="../check.cpp" line="81"/>
        <source>%n warning(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <location filename="../check.cpp" line="94"/>
        <source>Reads question files back and prints, for each, what is wrong with it, with line numbers: errors (line ends other than CR LF, text that is not Windows-1251, score lines in a wrong form, option counts outside 2 to 6, lines that make no question, a file that reads in two ways) and warnings (no positive score, a shared top score, an empty option, a picture that is not on this machine, a line read as text though it looks like a marker).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="105"/>
        <source>Also print the questions of each file readably, in UTF-8.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="110"/>
        <source>The question files to check.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="114"/>
        <location filename="../check.cpp" line="135"/>
        <source>Try &quot;tstconv check --help&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="121"/>
        <source>tstconv check [options] FILE...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="123"/>
        <source>checks quiz.tst and says what is wrong with it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="126"/>
        <source>also prints the questions of both files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="129"/>
        <source>prints this help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../check.cpp" line="134"/>
        <source>No file given.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
