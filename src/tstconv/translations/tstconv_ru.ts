<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
    <context>
        <name>questionfile</name>
        <message>
            <source>a score line has no blanks</source>
            <translation>в строке балла не бывает пробелов</translation>
        </message>
        <message>
            <source>a score has no "+"</source>
            <translation>у балла не бывает знака «+»</translation>
        </message>
        <message>
            <source>"-0" is no score; write 0</source>
            <translation>«-0» — не балл; пишите 0</translation>
        </message>
        <message>
            <source>a score has no leading zeros</source>
            <translation>у балла не бывает нулей в начале</translation>
        </message>
        <message>
            <source>the score is outside the 32-bit range, -2147483648 to 2147483647</source>
            <translation>балл вне 32-битного диапазона, от -2147483648 до 2147483647</translation>
        </message>
        <message numerus="yes">
            <source>%1 (and on %n more line(s))</source>
            <translation>
                <numerusform>%1 (и ещё в %n строке)</numerusform>
                <numerusform>%1 (и ещё в %n строках)</numerusform>
                <numerusform>%1 (и ещё в %n строках)</numerusform>
            </translation>
        </message>
        <message>
            <source>the file is empty; a question file holds at least one question</source>
            <translation>файл пуст; в файле вопросов есть хотя бы один вопрос</translation>
        </message>
        <message>
            <source>the file begins with a byte-order mark: it was saved as UTF-8 text, not in Windows-1251</source>
            <translation>файл начинается с метки порядка байтов: он сохранён как текст UTF-8, а не в Windows-1251</translation>
        </message>
        <message>
            <source>the file begins with a byte-order mark: it was saved as UTF-16 text, not in Windows-1251</source>
            <translation>файл начинается с метки порядка байтов: он сохранён как текст UTF-16, а не в Windows-1251</translation>
        </message>
        <message>
            <source>the file is UTF-8 text, not Windows-1251 (was it saved from a text editor?): the testing program would show its letters garbled</source>
            <translation>файл в кодировке UTF-8, а не Windows-1251 (не сохранён ли он из текстового редактора?): программа тестирования покажет его буквы искажёнными</translation>
        </message>
        <message>
            <source>byte 0x98, which has no character in Windows-1251</source>
            <translation>байт 0x98, которому в Windows-1251 не соответствует ни один символ</translation>
        </message>
        <message>
            <source>the line ends with LF alone, not CR LF</source>
            <translation>строка заканчивается одним LF, а не CR LF</translation>
        </message>
        <message>
            <source>the line ends with CR alone, not CR LF</source>
            <translation>строка заканчивается одним CR, а не CR LF</translation>
        </message>
        <message>
            <source>the last line is not ended by CR LF</source>
            <translation>последняя строка не завершена CR LF</translation>
        </message>
        <message>
            <source>a line of the question</source>
            <translation>строка вопроса</translation>
        </message>
        <message>
            <source>the picture's path</source>
            <translation>путь к рисунку</translation>
        </message>
        <message>
            <source>an option's text</source>
            <translation>текст варианта</translation>
        </message>
        <message>
            <source>option %1 of question %2 has no text</source>
            <translation>у варианта %1 вопроса %2 нет текста</translation>
        </message>
        <message>
            <source>the picture marker "."</source>
            <translation>метку рисунка «.»</translation>
        </message>
        <message>
            <source>the picture marker "./"</source>
            <translation>метку рисунка «./»</translation>
        </message>
        <message>
            <source>the score line of an option</source>
            <translation>строку балла варианта</translation>
        </message>
        <message>
            <source>the score line of a question's last option</source>
            <translation>строку балла последнего варианта вопроса</translation>
        </message>
        <message>
            <source>read as %1, though it looks like %2</source>
            <translation>прочитано как %1, хотя похоже на %2</translation>
        </message>
        <message>
            <source>question %1 has no option with a positive score</source>
            <translation>у вопроса %1 нет варианта с положительным баллом</translation>
        </message>
        <message>
            <source>options %1 of question %2 share the top score %3</source>
            <translation>варианты %1 вопроса %2 делят высший балл %3</translation>
        </message>
        <message numerus="yes">
            <source>(marker at line %1, %n option(s))</source>
            <translation>
                <numerusform>(метка в строке %1, %n вариант)</numerusform>
                <numerusform>(метка в строке %1, %n варианта)</numerusform>
                <numerusform>(метка в строке %1, %n вариантов)</numerusform>
            </translation>
        </message>
        <message>
            <source>lines %1 to %2 read in two ways equally well: as the questions at lines %3, or as those at lines %4</source>
            <translation>строки с %1 по %2 читаются двумя способами одинаково хорошо: как вопросы в строках %3 или как вопросы в строках %4</translation>
        </message>
        <message>
            <source>the question has only one option; a question has 2 to 6</source>
            <translation>у вопроса только один вариант; у вопроса их от 2 до 6</translation>
        </message>
        <message>
            <source>the question has %1 options; a question has 2 to 6</source>
            <translation>у вопроса %1 вариантов; у вопроса их от 2 до 6</translation>
        </message>
        <message>
            <source>"%1" is no score line: %2</source>
            <translation>«%1» — не строка балла: %2</translation>
        </message>
        <message>
            <source>the file ends after an option's text, where its score line was expected</source>
            <translation>файл кончается после текста варианта, где ожидалась строка его балла</translation>
        </message>
        <message>
            <source>the file ends after a score line, where another option's text was expected</source>
            <translation>файл кончается после строки балла, где ожидался текст следующего варианта</translation>
        </message>
        <message>
            <source>the file ends after the picture marker "./", where the picture's path was expected</source>
            <translation>файл кончается после метки рисунка «./», где ожидался путь к рисунку</translation>
        </message>
        <message>
            <source>a score line ("," or "." and a whole number) was expected after the option's text on line %1, not "%2"</source>
            <translation>после текста варианта в строке %1 ожидалась строка балла («,» или «.» и целое число), а не «%2»</translation>
        </message>
        <message>
            <source>the question that begins here has no picture marker ("." or "./") followed by its options and their score lines</source>
            <translation>у вопроса, который начинается здесь, нет метки рисунка («.» или «./»), за которой следуют его варианты и строки их баллов</translation>
        </message>
        <message>
            <source>(the questions before line %1 read whole)</source>
            <translation>(вопросы до строки %1 прочитаны целиком)</translation>
        </message>
        <message>
            <source>the picture "%1" is named by a Windows path, which does not exist on this machine</source>
            <translation>рисунок «%1» назван путём Windows, которого на этой машине нет</translation>
        </message>
        <message>
            <source>the picture "%1" does not exist on this machine</source>
            <translation>рисунка «%1» на этой машине нет</translation>
        </message>
        <message>
            <source>the file has more than %1 lines: it is no question file</source>
            <translation>в файле больше %1 строк: это не файл вопросов</translation>
        </message>
    </context>
    <context>
        <name>tstconv</name>
        <message>
            <source>Exit codes:
  0  every file is as it should be (warnings allowed)
  1  a file has an error, or cannot be read or written
  2  the command line is wrong
  3  a file reads in two ways, and nothing else is wrong
</source>
            <translation>Коды выхода:
  0  все файлы в порядке (предупреждения допустимы)
  1  в файле ошибка, или его нельзя прочитать или записать
  2  неверная командная строка
  3  файл читается двумя способами, других ошибок нет
</translation>
        </message>
        <message>
            <source>Usage: %1</source>
            <translation>Использование: %1</translation>
        </message>
        <message>
            <source>Examples:</source>
            <translation>Примеры:</translation>
        </message>
        <message>
            <source>no such file</source>
            <translation>нет такого файла</translation>
        </message>
        <message>
            <source>a folder, not a file</source>
            <translation>это папка, а не файл</translation>
        </message>
        <message>
            <source>not a regular file (a pipe or a device)</source>
            <translation>это не обычный файл (канал или устройство)</translation>
        </message>
        <message>
            <source>larger than 1 GiB: no question file is</source>
            <translation>больше 1 ГиБ: таких файлов вопросов не бывает</translation>
        </message>
        <message>
            <source>read question files back and say what is wrong with them</source>
            <translation>прочитать файлы вопросов и сказать, что с ними не так</translation>
        </message>
        <message>
            <source>Commands:</source>
            <translation>Команды:</translation>
        </message>
        <message>
            <source>tstconv COMMAND [options] FILE...</source>
            <translation>tstconv КОМАНДА [параметры] ФАЙЛ...</translation>
        </message>
        <message>
            <source>checks quiz.tst</source>
            <translation>проверяет quiz.tst</translation>
        </message>
        <message>
            <source>tells what check does</source>
            <translation>рассказывает, что делает check</translation>
        </message>
        <message>
            <source>prints the version</source>
            <translation>выводит версию</translation>
        </message>
        <message>
            <source>Reads and checks question files (.tst) of the tstwriter program.</source>
            <translation>Читает и проверяет файлы вопросов (.tst) программы tstwriter.</translation>
        </message>
        <message>
            <source>the command to run (see Commands below)</source>
            <translation>выполняемая команда (см. «Команды» ниже)</translation>
        </message>
        <message>
            <source>Try "tstconv --help".</source>
            <translation>Попробуйте «tstconv --help».</translation>
        </message>
        <message>
            <source>No command given.</source>
            <translation>Команда не указана.</translation>
        </message>
        <message>
            <source>Unknown command: %1</source>
            <translation>Неизвестная команда: %1</translation>
        </message>
        <message>
            <source>Print this help.</source>
            <translation>Вывести эту справку.</translation>
        </message>
    </context>
    <context>
        <name>tstconv::check</name>
        <message>
            <source>Question %1 (line %2)</source>
            <translation>Вопрос %1 (строка %2)</translation>
        </message>
        <message>
            <source>Picture: %1</source>
            <translation>Рисунок: %1</translation>
        </message>
        <message>
            <source>%1: error: cannot read the file: %2</source>
            <translation>%1: ошибка: файл нельзя прочитать: %2</translation>
        </message>
        <message>
            <source>error</source>
            <translation>ошибка</translation>
        </message>
        <message>
            <source>warning</source>
            <translation>предупреждение</translation>
        </message>
        <message>
            <source>%1: %2, %3, %4</source>
            <translation>%1: %2, %3, %4</translation>
        </message>
        <message numerus="yes">
            <source>%n error(s)</source>
            <translation>
                <numerusform>%n ошибка</numerusform>
                <numerusform>%n ошибки</numerusform>
                <numerusform>%n ошибок</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%n warning(s)</source>
            <translation>
                <numerusform>%n предупреждение</numerusform>
                <numerusform>%n предупреждения</numerusform>
                <numerusform>%n предупреждений</numerusform>
            </translation>
        </message>
        <message>
            <source>Reads question files back and prints, for each, what is wrong with it, with line numbers: errors (line ends other than CR LF, text that is not Windows-1251, score lines in a wrong form, option counts outside 2 to 6, lines that make no question, a file that reads in two ways) and warnings (no positive score, a shared top score, an empty option, a picture that is not on this machine, a line read as text though it looks like a marker).</source>
            <translation>Читает файлы вопросов и выводит для каждого, что с ним не так, с номерами строк: ошибки (концы строк не CR LF, текст не в Windows-1251, строки баллов в неверной форме, число вариантов вне 2–6, строки, из которых не складывается вопрос, файл, который читается двумя способами) и предупреждения (нет положительного балла, высший балл у нескольких вариантов, пустой вариант, рисунка нет на этой машине, строка прочитана как текст, хотя похожа на метку).</translation>
        </message>
        <message>
            <source>Also print the questions of each file readably, in UTF-8.</source>
            <translation>Также вывести вопросы каждого файла в читаемом виде, в UTF-8.</translation>
        </message>
        <message>
            <source>The question files to check.</source>
            <translation>Проверяемые файлы вопросов.</translation>
        </message>
        <message>
            <source>Try "tstconv check --help".</source>
            <translation>Попробуйте «tstconv check --help».</translation>
        </message>
        <message>
            <source>tstconv check [options] FILE...</source>
            <translation>tstconv check [параметры] ФАЙЛ...</translation>
        </message>
        <message>
            <source>checks quiz.tst and says what is wrong with it</source>
            <translation>проверяет quiz.tst и говорит, что с ним не так</translation>
        </message>
        <message>
            <source>also prints the questions of both files</source>
            <translation>также выводит вопросы обоих файлов</translation>
        </message>
        <message>
            <source>prints this help</source>
            <translation>выводит эту справку</translation>
        </message>
        <message>
            <source>No file given.</source>
            <translation>Файл не указан.</translation>
        </message>
        <message>
            <source>Print this help.</source>
            <translation>Вывести эту справку.</translation>
        </message>
        <message numerus="yes">
            <source>%n question(s)</source>
            <translation>
                <numerusform>%n вопрос</numerusform>
                <numerusform>%n вопроса</numerusform>
                <numerusform>%n вопросов</numerusform>
            </translation>
        </message>
    </context>
</TS>
