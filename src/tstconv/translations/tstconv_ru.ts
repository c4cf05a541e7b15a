<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>convert</name>
    <message>
        <source>Question %1%2 (%3): %4</source>
        <translation>Вопрос %1%2 (%3): %4</translation>
    </message>
    <message>
        <source>--scale %1 makes every score of the input whole</source>
        <translation>при --scale %1 все баллы входного файла целые</translation>
    </message>
    <message>
        <source>no scale up to %1 makes every score of the input whole</source>
        <translation>ни один множитель до %1 не делает все баллы входного файла целыми</translation>
    </message>
    <message>
        <source>a score is not whole at --scale %1; %2</source>
        <translation>балл не целый при --scale %1; %2</translation>
    </message>
    <message>
        <source>not taken: %1</source>
        <translation>не взят: %1</translation>
    </message>
    <message>
        <source>it has %1 options; a question file holds 2 to 6</source>
        <translation>в нём %1 вариантов; в файле вопросов их от 2 до 6</translation>
    </message>
    <message>
        <source>Windows-1251 cannot hold %1</source>
        <translation>в Windows-1251 нет символов %1</translation>
    </message>
    <message>
        <source>a score is not a whole 32-bit number</source>
        <translation>балл — не целое 32-битное число</translation>
    </message>
    <message>
        <source>only its first picture is kept, %1 more left out</source>
        <translation>сохранён только первый рисунок, ещё %1 опущено</translation>
    </message>
    <message>
        <source>its picture is left out: Windows-1251 cannot hold the path %1</source>
        <translation>рисунок опущен: в Windows-1251 нельзя записать путь %1</translation>
    </message>
    <message>
        <source>no question could be taken</source>
        <translation>ни один вопрос нельзя взять</translation>
    </message>
    <message>
        <source>its picture %1 is a metafile, which cannot be read</source>
        <translation>его рисунок %1 — метафайл, его нельзя прочитать</translation>
    </message>
    <message>
        <source>its picture %1 cannot be found</source>
        <translation>его рисунок %1 не найден</translation>
    </message>
    <message>
        <source>its picture %1 cannot be read</source>
        <translation>его рисунок %1 нельзя прочитать</translation>
    </message>
    <message>
        <source>its highest score is %1, not above 0</source>
        <translation>его высший балл %1, не больше 0</translation>
    </message>
    <message>
        <source>every option has its highest score</source>
        <translation>у всех вариантов его высший балл</translation>
    </message>
    <message>
        <source> (--grades nearest writes it with only its first best option right)</source>
        <translation> (--grades nearest запишет его, где верен только первый лучший вариант)</translation>
    </message>
    <message>
        <source>; written with only its first best option right</source>
        <translation>; записан так, что верен только первый лучший вариант</translation>
    </message>
    <message>
        <source>score %1 of %2 is %3, a fraction Moodle does not accept (--grades nearest takes the nearest)</source>
        <translation>балл %1 из %2 — это %3, такой доли Moodle не принимает (--grades nearest возьмёт ближайшую)</translation>
    </message>
    <message>
        <source>score %1 of %2 written as %3 instead of %4</source>
        <translation>балл %1 из %2 записан как %3 вместо %4</translation>
    </message>
    <message>
        <source>an option has no text, and Moodle drops such options</source>
        <translation>у варианта нет текста, а такие варианты Moodle отбрасывает</translation>
    </message>
    <message>
        <source>the scores of its wrong options are lost</source>
        <translation>баллы неверных вариантов теряются</translation>
    </message>
    <message>
        <source>blanks at the start or end of a text are lost</source>
        <translation>пробелы в начале и в конце текста теряются</translation>
    </message>
    <message>
        <source>its picture is left out: the format holds no pictures</source>
        <translation>рисунок опущен: в этом формате нет рисунков</translation>
    </message>
    <message>
        <source>; it goes without</source>
        <translation>; вопрос записан без него</translation>
    </message>
    <message>
        <source>no question could be written</source>
        <translation>ни один вопрос нельзя записать</translation>
    </message>
    <message>
        <source>%1 is not a sound question file; tstconv check %1 says why</source>
        <translation>%1 — неисправный файл вопросов; tstconv check %1 скажет почему</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 нельзя прочитать: %2</translation>
    </message>
    <message>
        <source>Try &quot;tstconv convert --help&quot;.</source>
        <translation>Попробуйте «tstconv convert --help».</translation>
    </message>
    <message>
        <source>the file to read</source>
        <translation>файл, который читать</translation>
    </message>
    <message>
        <source>the file to write</source>
        <translation>файл, который записать</translation>
    </message>
    <message>
        <source>Print this help.</source>
        <translation>Вывести эту справку.</translation>
    </message>
    <message>
        <source>Write the other questions when one cannot be converted.</source>
        <translation>Записать остальные вопросы, если какой-то нельзя перевести.</translation>
    </message>
    <message>
        <source>exact (the default): refuse a score that Moodle has no fraction for; nearest: take the nearest one and report it.</source>
        <translation>exact (по умолчанию): отказать, если для балла в Moodle нет доли; nearest: взять ближайшую и сообщить об этом.</translation>
    </message>
    <message>
        <source>Look up a picture that is not at its path by its file name in this folder.</source>
        <translation>Искать рисунок, которого нет по его пути, по имени файла в этой папке.</translation>
    </message>
    <message>
        <source>tstconv convert [options] IN OUT</source>
        <translation>tstconv convert [параметры] IN OUT</translation>
    </message>
    <message>
        <source>takes the questions of a GIFT file into quiz.tst</source>
        <translation>переносит вопросы файла GIFT в quiz.tst</translation>
    </message>
    <message>
        <source>takes what it can of a Moodle XML file, a right answer worth 2</source>
        <translation>переносит что можно из файла Moodle XML, верный ответ стоит 2</translation>
    </message>
    <message>
        <source>writes quiz.tst as a QTI 2.1 package, losing nothing</source>
        <translation>записывает quiz.tst пакетом QTI 2.1 без потерь</translation>
    </message>
    <message>
        <source>writes Moodle XML, moving scores to the nearest fraction Moodle has</source>
        <translation>записывает Moodle XML, сдвигая баллы к ближайшей доле Moodle</translation>
    </message>
    <message>
        <source>tstconv convert takes two files, IN and OUT.</source>
        <translation>tstconv convert принимает два файла, IN и OUT.</translation>
    </message>
    <message>
        <source>the format of %1 cannot be told from its name; give it with --from or --to</source>
        <translation>формат %1 не ясен из имени; задайте его через --from или --to</translation>
    </message>
    <message>
        <source>one side of a conversion must be a question file (.tst), and only one</source>
        <translation>одна сторона перевода должна быть файлом вопросов (.tst), и только одна</translation>
    </message>
    <message>
        <source>--scale takes a whole number from 1 up.</source>
        <translation>--scale принимает целое число от 1.</translation>
    </message>
    <message>
        <source>--grades takes exact or nearest</source>
        <translation>--grades принимает exact или nearest</translation>
    </message>
    <message>
        <source>Nothing written: %1</source>
        <translation>Ничего не записано: %1</translation>
    </message>
    <message numerus="yes">
        <source>Nothing written: %n question(s) not taken; --skip writes the others</source>
        <translation>
            <numerusform>Ничего не записано: %n вопрос не взят; --skip запишет остальные</numerusform>
            <numerusform>Ничего не записано: %n вопроса не взяты; --skip запишет остальные</numerusform>
            <numerusform>Ничего не записано: %n вопросов не взяты; --skip запишет остальные</numerusform>
        </translation>
    </message>
    <message>
        <source>the file is not in UTF-8</source>
        <translation>файл не в кодировке UTF-8</translation>
    </message>
    <message>
        <source>its ANSWER line names no option of the question</source>
        <translation>его строка ANSWER не называет ни одного варианта вопроса</translation>
    </message>
    <message>
        <source>its options are not followed by an ANSWER line</source>
        <translation>за его вариантами нет строки ANSWER</translation>
    </message>
    <message>
        <source>Aiken holds only questions with exactly one right option</source>
        <translation>в Aiken бывают только вопросы ровно с одним верным вариантом</translation>
    </message>
    <message>
        <source>Aiken holds no question without text</source>
        <translation>в Aiken не бывает вопросов без текста</translation>
    </message>
    <message>
        <source>a line of its text would not read back in Aiken: %1</source>
        <translation>строка его текста не прочиталась бы из Aiken: %1</translation>
    </message>
    <message>
        <source>an option has no text, which Aiken cannot hold</source>
        <translation>у варианта нет текста, а в Aiken так нельзя</translation>
    </message>
    <message>
        <source>an essay question</source>
        <translation>вопрос-эссе</translation>
    </message>
    <message>
        <source>a numerical question</source>
        <translation>числовой вопрос</translation>
    </message>
    <message>
        <source>a matching question</source>
        <translation>вопрос на соответствие</translation>
    </message>
    <message>
        <source>a short-answer question</source>
        <translation>вопрос с кратким ответом</translation>
    </message>
    <message>
        <source>a description, with no answers</source>
        <translation>описание, без ответов</translation>
    </message>
    <message>
        <source>its braces { } do not match</source>
        <translation>его скобки { } не парные</translation>
    </message>
    <message>
        <source>True</source>
        <translation>Верно</translation>
    </message>
    <message>
        <source>False</source>
        <translation>Неверно</translation>
    </message>
    <message>
        <source>the document is no Moodle XML quiz</source>
        <translation>документ — не тест Moodle XML</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>строка %1: %2</translation>
    </message>
    <message>
        <source>a document type declaration is not accepted</source>
        <translation>объявление типа документа не допускается</translation>
    </message>
    <message>
        <source>a question of the type %1</source>
        <translation>вопрос типа %1</translation>
    </message>
    <message>
        <source>the document is larger than %1 MiB</source>
        <translation>документ больше %1 МиБ</translation>
    </message>
    <message>
        <source>imsmanifest.xml, line %1: %2</source>
        <translation>imsmanifest.xml, строка %1: %2</translation>
    </message>
    <message>
        <source>%1 is no assessmentItem</source>
        <translation>%1 — не assessmentItem</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1, строка %2: %3</translation>
    </message>
    <message>
        <source>its response is not a single choice</source>
        <translation>его ответ — не выбор одного варианта</translation>
    </message>
    <message>
        <source>its picture %1 is not in the package</source>
        <translation>его рисунка %1 нет в пакете</translation>
    </message>
    <message>
        <source>a QTI %1, not a choice</source>
        <translation>QTI %1, а не выбор</translation>
    </message>
    <message>
        <source>it has more than one interaction</source>
        <translation>в нём больше одного взаимодействия</translation>
    </message>
    <message>
        <source>it lets more than one option be chosen (maxChoices %1)</source>
        <translation>в нём можно выбрать больше одного варианта (maxChoices %1)</translation>
    </message>
    <message>
        <source>it has no choiceInteraction</source>
        <translation>в нём нет choiceInteraction</translation>
    </message>
    <message>
        <source>its response is not declared</source>
        <translation>его ответ не объявлен</translation>
    </message>
    <message>
        <source>it is scored neither by map_response nor by match_correct</source>
        <translation>он оценивается не по map_response и не по match_correct</translation>
    </message>
    <message>
        <source>the package has no imsmanifest.xml</source>
        <translation>в пакете нет imsmanifest.xml</translation>
    </message>
    <message>
        <source>the item %1 is not in the package</source>
        <translation>задания %1 нет в пакете</translation>
    </message>
    <message>
        <source>the package is larger than %1 MiB</source>
        <translation>пакет больше %1 МиБ</translation>
    </message>
    <message>
        <source>not a zip package: %1</source>
        <translation>не пакет zip: %1</translation>
    </message>
    <message>
        <source>the package holds too many files</source>
        <translation>в пакете слишком много файлов</translation>
    </message>
    <message>
        <source>file %1 of the package cannot be read</source>
        <translation>файл %1 пакета нельзя прочитать</translation>
    </message>
    <message>
        <source>the package names a path outside itself: %1</source>
        <translation>пакет называет путь вне себя: %1</translation>
    </message>
    <message>
        <source>the files of the package are larger than %1 MiB</source>
        <translation>файлы пакета больше %1 МиБ</translation>
    </message>
    <message>
        <source>the package holds %1 twice</source>
        <translation>в пакете дважды есть %1</translation>
    </message>
    <message>
        <source>%1 in the package cannot be read: %2</source>
        <translation>%1 в пакете нельзя прочитать: %2</translation>
    </message>
    <message>
        <source>the size of %1 in the package does not match its data</source>
        <translation>размер %1 в пакете не совпадает с его данными</translation>
    </message>
    <message>
        <source>the package could not be made</source>
        <translation>пакет не удалось создать</translation>
    </message>
    <message>
        <source>The score of a 100 % answer coming from GIFT, Aiken, Moodle XML without a whole default grade, or a sheet&apos;s right letter (default 1).</source>
        <translation>Балл ответа на 100 % из GIFT, Aiken, Moodle XML без целой оценки по умолчанию или верной буквы таблицы (по умолчанию 1).</translation>
    </message>
    <message>
        <source>The sheet of a workbook to read (by default the first).</source>
        <translation>Лист книги, который читать (по умолчанию первый).</translation>
    </message>
    <message>
        <source>takes the questions of a workbook&apos;s sheet, whichever layout it has</source>
        <translation>переносит вопросы листа книги, как бы они ни были расположены</translation>
    </message>
    <message>
        <source>the file is larger than %1 MiB</source>
        <translation>файл больше %1 МиБ</translation>
    </message>
    <message>
        <source>cell %1 holds more than %2 characters</source>
        <translation>в ячейке %1 больше %2 символов</translation>
    </message>
    <message>
        <source>the quotes opened in row %1 are never closed</source>
        <translation>кавычки, открытые в строке %1, не закрыты</translation>
    </message>
    <message>
        <source>the workbook has no sheet</source>
        <translation>в книге нет листов</translation>
    </message>
    <message>
        <source>the workbook has no sheet %1; it has %2</source>
        <translation>в книге нет листа %1; в ней есть %2</translation>
    </message>
    <message>
        <source>the package holds no %1</source>
        <translation>в пакете нет %1</translation>
    </message>
    <message>
        <source>the sheet has more than %1 rows</source>
        <translation>на листе больше %1 строк</translation>
    </message>
    <message>
        <source>the sheet&apos;s cells hold more than %1 characters</source>
        <translation>в ячейках листа больше %1 символов</translation>
    </message>
    <message>
        <source>the rows of the sheet are out of order</source>
        <translation>строки листа идут не по порядку</translation>
    </message>
    <message>
        <source>the header&apos;s %1 &quot;%2&quot; follows no option column</source>
        <translation>ячейка заголовка %1 «%2» стоит не после столбца варианта</translation>
    </message>
    <message>
        <source>the header&apos;s %1 &quot;%2&quot; is none of question, option, score, right answer, picture</source>
        <translation>ячейка заголовка %1 «%2» — ни вопрос, ни вариант, ни балл, ни верный ответ, ни рисунок</translation>
    </message>
    <message>
        <source>the header row %1 names neither option and score columns nor options and a right-answer column</source>
        <translation>строка заголовка %1 не называет ни столбцов вариантов с баллами, ни вариантов со столбцом верного ответа</translation>
    </message>
    <message>
        <source>the cell beyond the layout holds &quot;%1&quot;</source>
        <translation>в ячейке за пределами разметки есть «%1»</translation>
    </message>
    <message>
        <source>its option &quot;%1&quot; has no score</source>
        <translation>у его варианта «%1» нет балла</translation>
    </message>
    <message>
        <source>the score &quot;%1&quot; is no number</source>
        <translation>балл «%1» — не число</translation>
    </message>
    <message>
        <source>its option is empty while a later one is not</source>
        <translation>его вариант пуст, а следующий — нет</translation>
    </message>
    <message>
        <source>it gives no right answer</source>
        <translation>у него не указан верный ответ</translation>
    </message>
    <message>
        <source>the right answer &quot;%1&quot; names no option of the question</source>
        <translation>верный ответ «%1» не называет ни одного варианта вопроса</translation>
    </message>
    <message>
        <source>%1 holds too much text</source>
        <translation>в %1 слишком много текста</translation>
    </message>
    <message>
        <source>the sheet %1 is not in the package</source>
        <translation>листа %1 нет в пакете</translation>
    </message>
    <message>
        <source>%1 names a cell %2</source>
        <translation>%1 называет ячейку %2</translation>
    </message>
    <message>
        <source>a cell names shared string %1, which the workbook does not hold</source>
        <translation>ячейка ссылается на общую строку %1, которой в книге нет</translation>
    </message>
    <message>
        <source>no temporary folder can be made: %1</source>
        <translation>временную папку нельзя создать: %1</translation>
    </message>
    <message>
        <source>the workbook cannot be made</source>
        <translation>книгу нельзя создать</translation>
    </message>
    <message>
        <source>the workbook cannot be made: %1</source>
        <translation>книгу нельзя создать: %1</translation>
    </message>
    <message>
        <source>a CSV file has no sheets to name</source>
        <translation>в файле CSV нет листов, которые можно назвать</translation>
    </message>
    <message>
        <source>the output %1 is the input; give another OUT</source>
        <translation>выходной файл %1 и есть входной; укажите другой OUT</translation>
    </message>
    <message>
        <source>its picture %1 is left out: %2</source>
        <translation>его рисунок %1 не взят: %2</translation>
    </message>
    <message>
        <source>the folder of the pictures %1 cannot be read: %2</source>
        <translation>папку рисунков %1 нельзя прочитать: %2</translation>
    </message>
    <message>
        <source>the folder of the pictures %1 is a symbolic link; pictures go only into a real folder</source>
        <translation>папка рисунков %1 — символическая ссылка; рисунки пишутся только в настоящую папку</translation>
    </message>
    <message>
        <source>the folder of the pictures %1 is not a folder</source>
        <translation>папка рисунков %1 — не папка</translation>
    </message>
    <message>
        <source>the picture %1 cannot be written: %2</source>
        <translation>рисунок %1 нельзя записать: %2</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made: %2</source>
        <translation>папку %1 нельзя создать: %2</translation>
    </message>
    <message>
        <source>it has %1 x %2 pixels, more than a bitmap of %3 MiB holds</source>
        <translation>в нём %1 x %2 точек, больше, чем вмещает точечный рисунок в %3 МиБ</translation>
    </message>
    <message>
        <source>it is no picture that can be read</source>
        <translation>это не рисунок, который можно прочитать</translation>
    </message>
    <message>
        <source>%1 cannot be written: no space left on the disk (%2 bytes free, %3 needed)</source>
        <translation>%1 нельзя записать: на диске нет места (свободно %2 байт, нужно %3)</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 нельзя записать: %2</translation>
    </message>
    <message>
        <source>its lines are written as one, the one line of an Aiken question</source>
        <translation>его строки записаны одной, единственной строкой вопроса Aiken</translation>
    </message>
    <message>
        <source>The format of OUT: tst, gift, aiken, moodlexml, qti21, xlsx, ods, csv or text.</source>
        <translation>Формат OUT: tst, gift, aiken, moodlexml, qti21, xlsx, ods, csv или text.</translation>
    </message>
    <message>
        <source>writes quiz.tst in its plain-text form, for any text editor</source>
        <translation>записывает quiz.tst в текстовом виде, для любого текстового редактора</translation>
    </message>
    <message>
        <source>Converts questions between a question file (.tst) and GIFT, Aiken, Moodle XML, a QTI 2.1 package (.zip), a spreadsheet (.xlsx, .ods, .csv) or a plain-text form for a text editor (text), and reads them from documents (.docx, .odt). The formats come from the extensions (.tst, .gift, .xml, .zip, .xlsx, .ods, .csv, .docx, .odt) or from --from and --to. A question that cannot be converted is named in the report, and then nothing is written unless --skip is given.</source>
        <translation>Переводит вопросы из файла вопросов (.tst) в GIFT, Aiken, Moodle XML, пакет QTI 2.1 (.zip), электронную таблицу (.xlsx, .ods, .csv) или текстовый вид для текстового редактора (text) и обратно, а также читает их из документов (.docx, .odt). Форматы определяются по расширениям (.tst, .gift, .xml, .zip, .xlsx, .ods, .csv, .docx, .odt) или задаются --from и --to. Вопрос, который нельзя перевести, называется в отчёте, и тогда ничего не записывается, если не задан --skip.</translation>
    </message>
    <message>
        <source>The format of IN: tst, gift, aiken, moodlexml, qti21, xlsx, ods, csv, text, docx or odt.</source>
        <translation>Формат IN: tst, gift, aiken, moodlexml, qti21, xlsx, ods, csv, text, docx или odt.</translation>
    </message>
    <message>
        <source>unknown format %1; the formats are tst, gift, aiken, moodlexml, qti21, xlsx, ods, csv, text, docx and odt</source>
        <translation>неизвестный формат %1; форматы: tst, gift, aiken, moodlexml, qti21, xlsx, ods, csv, text, docx и odt</translation>
    </message>
    <message>
        <source>documents (.docx, .odt) are read only; write a spreadsheet instead</source>
        <translation>документы (.docx, .odt) только читаются; запишите вместо них электронную таблицу</translation>
    </message>
    <message>
        <source>no options follow it</source>
        <translation>за ним нет вариантов ответа</translation>
    </message>
    <message>
        <source>an option holds a picture, which a question file cannot hold</source>
        <translation>в варианте есть рисунок, а в файле вопросов так нельзя</translation>
    </message>
    <message>
        <source>options %1 are %2, and which one is right is not guessed</source>
        <translation>варианты %1 отмечены так: %2; какой из них верный, не угадывается</translation>
    </message>
    <message>
        <source>bold</source>
        <translation>жирный шрифт</translation>
    </message>
    <message>
        <source>underlined</source>
        <translation>подчёркивание</translation>
    </message>
    <message>
        <source>highlighted</source>
        <translation>выделение цветом</translation>
    </message>
    <message>
        <source>a leading * or +</source>
        <translation>* или + в начале</translation>
    </message>
    <message>
        <source>the answer line &quot;%1&quot; names no option of the question</source>
        <translation>строка ответа «%1» не называет ни одного варианта вопроса</translation>
    </message>
    <message>
        <source>the answer line</source>
        <translation>строка ответа</translation>
    </message>
    <message>
        <source>no option is marked right (bold, underline or highlight on it, a leading * or +, or an answer line)</source>
        <translation>ни один вариант не отмечен верным (жирным шрифтом, подчёркиванием или выделением цветом, * или + в начале, строкой ответа)</translation>
    </message>
    <message>
        <source>its marks disagree: %1</source>
        <translation>его отметки расходятся: %1</translation>
    </message>
    <message>
        <source>a document has no sheets to name</source>
        <translation>в документе нет листов, которые можно назвать</translation>
    </message>
    <message>
        <source>a paragraph of its text has %1 characters; the question field holds %2 a paragraph</source>
        <translation>в абзаце его текста %1 символов; поле вопроса вмещает %2 в абзаце</translation>
    </message>
    <message>
        <source>an option has %1 characters; an option field holds %2</source>
        <translation>в варианте ответа %1 символов; поле варианта вмещает %2</translation>
    </message>
    <message>
        <source>its picture %1 is left out: the pictures of one conversion take at most %2 MiB</source>
        <translation>его рисунок %1 не взят: рисунки одного преобразования занимают не больше %2 МиБ</translation>
    </message>
    <message>
        <source>a line of question %1 cannot be written: %2</source>
        <translation>строку вопроса %1 нельзя записать: %2</translation>
    </message>
    <message>
        <source>check warns: %1:%2: %3</source>
        <translation>check предупреждает: %1:%2: %3</translation>
    </message>
    <message>
        <source>Exit codes:
  0  OUT is written (the report says what was changed or left out)
  1  a question was not taken (nothing is written then, unless --skip),
     or IN cannot be read, or OUT cannot be written
  2  the command line is wrong
</source>
        <translation>Коды выхода:
  0  OUT записан (отчёт говорит, что изменено или не взято)
  1  вопрос не взят (тогда ничего не записано, если не задан --skip),
     или IN нельзя прочитать, или OUT нельзя записать
  2  командная строка неверна
</translation>
    </message>
    <message>
        <source>%1 would take %2 MiB, more than the %3 MiB that tstconv reads back; convert the questions in parts</source>
        <translation>%1 занял бы %2 МиБ, больше %3 МиБ, которые tstconv читает обратно; переведите вопросы по частям</translation>
    </message>
    <message>
        <source>the package would hold more than the %1 MiB (%2 MiB a file) that tstconv reads back; convert the questions in parts</source>
        <translation>пакет содержал бы больше %1 МиБ (%2 МиБ на файл), которые tstconv читает обратно; переведите вопросы по частям</translation>
    </message>
    <message>
        <source>its first line reads as an option (%1); a question begins with its text</source>
        <translation>его первая строка читается как вариант (%1); вопрос начинается с текста</translation>
    </message>
    <message>
        <source>its answer line &quot;%1&quot; is not written ANSWER:, the only way Moodle reads it</source>
        <translation>его строка ответа «%1» написана не как ANSWER:, а Moodle читает только так</translation>
    </message>
    <message>
        <source>option %1 is only a picture, which a question file cannot hold</source>
        <translation>вариант %1 — только рисунок, а файл вопросов его не вмещает</translation>
    </message>
    <message>
        <source>the picture of option %1 is left out</source>
        <translation>рисунок варианта %1 не взят</translation>
    </message>
    <message>
        <source>it holds the answers of two questions; a blank line is probably missing before line %1</source>
        <translation>в нём ответы двух вопросов; видимо, перед строкой %1 пропущена пустая строка</translation>
    </message>
    <message>
        <source>the file %1 is left out: its data is no base64</source>
        <translation>файл %1 не взят: его данные не в base64</translation>
    </message>
    <message>
        <source>the file %1 is left out: it is no picture</source>
        <translation>файл %1 не взят: это не рисунок</translation>
    </message>
    <message>
        <source>a QTI %1 item; only QTI 2.1 items are read</source>
        <translation>задание QTI %1; читаются только задания QTI 2.1</translation>
    </message>
    <message>
        <source>a picture given as a data: URI is left out: its data is no picture</source>
        <translation>рисунок, заданный адресом data:, не взят: его данные не рисунок</translation>
    </message>
    <message numerus="yes">
        <source>%n empty option(s) left out, as Moodle leaves them out</source>
        <translation>
            <numerusform>%n пустой вариант не взят, как и в Moodle</numerusform>
            <numerusform>%n пустых варианта не взяты, как и в Moodle</numerusform>
            <numerusform>%n пустых вариантов не взято, как и в Moodle</numerusform>
        </translation>
    </message>
    <message>
        <source>it holds the control character %1, which no field of the window takes</source>
        <translation>в нём управляющий символ %1, а поля окна его не принимают</translation>
    </message>
    <message>
        <source>%1 in an option</source>
        <translation>%1 в варианте</translation>
    </message>
    <message>
        <source>%1 holds more than %2 cells</source>
        <translation>в %1 больше %2 ячеек</translation>
    </message>
    <message>
        <source>the question file would not read it back: %1</source>
        <translation>файл вопросов не прочитал бы его обратно: %1</translation>
    </message>
    <message>
        <source>elements are nested deeper than %1</source>
        <translation>элементы вложены глубже, чем на %1 уровней</translation>
    </message>
    <message>
        <source>%1 holds the number %2, taken as the file keeps it; the sheet may show it otherwise, as %3</source>
        <translation>в %1 число %2, взято так, как его хранит файл; в таблице оно может выглядеть иначе, как %3</translation>
    </message>
    <message>
        <source>the folder %1 cannot be written: %2</source>
        <translation>в папку %1 нельзя записать: %2</translation>
    </message>
    <message>
        <source>%1 holds the number %2, taken as the file keeps it; the sheet shows it in a number format of its own (a date, say)</source>
        <translation>в %1 число %2, взято так, как его хранит файл; таблица показывает его в своём формате (например, как дату)</translation>
    </message>
</context>
<context>
    <name>plaintext</name>
    <message>
        <source>%1:%2: error: %3</source>
        <translation>%1:%2: ошибка: %3</translation>
    </message>
    <message>
        <source>the line is not in UTF-8; save the text as UTF-8</source>
        <translation>строка не в UTF-8; сохраните текст в UTF-8</translation>
    </message>
    <message>
        <source>a line begins with &quot;===&quot; (a new question), &quot;&gt;&quot; (its text), &quot;@&quot; (its picture), &quot;[score]&quot; (an option) or &quot;#&quot; (a note); this one with none of them</source>
        <translation>строка начинается с «===» (новый вопрос), «&gt;» (его текст), «@» (его рисунок), «[балл]» (вариант) или «#» (заметка); эта — ни с одного из них</translation>
    </message>
    <message>
        <source>the first question begins with a line &quot;===&quot;</source>
        <translation>первый вопрос начинается строкой «===»</translation>
    </message>
    <message>
        <source>a question begins with a line &quot;===&quot; and, if you like, its number; nothing else</source>
        <translation>вопрос начинается строкой «===» и, если хотите, его номером; больше ничего</translation>
    </message>
    <message>
        <source>the question&apos;s text comes before its picture and options; a new question begins with a line &quot;===&quot;</source>
        <translation>текст вопроса идёт до его рисунка и вариантов; новый вопрос начинается строкой «===»</translation>
    </message>
    <message>
        <source>an empty line inside a question&apos;s text; a line &quot;&gt;&quot; alone is an empty paragraph</source>
        <translation>пустая строка внутри текста вопроса; пустой абзац — это строка из одного «&gt;»</translation>
    </message>
    <message>
        <source>the picture comes before the options</source>
        <translation>рисунок идёт до вариантов</translation>
    </message>
    <message>
        <source>a question has one picture at most</source>
        <translation>у вопроса не больше одного рисунка</translation>
    </message>
    <message>
        <source>the line names no picture file</source>
        <translation>в строке не назван файл рисунка</translation>
    </message>
    <message>
        <source>an option begins with its score in brackets, as in &quot;[1] text&quot;</source>
        <translation>вариант начинается с балла в скобках, например «[1] текст»</translation>
    </message>
    <message>
        <source>a score is a whole number from -2147483648 to 2147483647</source>
        <translation>балл — целое число от -2147483648 до 2147483647</translation>
    </message>
    <message>
        <source>the question has %1 options; a question has 2 to 6</source>
        <translation>у вопроса %1 вариантов; у вопроса их от 2 до 6</translation>
    </message>
    <message>
        <source># Questions in tstconv&apos;s plain-text form (UTF-8). A question begins with a line &quot;===&quot;;
# then come its text, a line &quot;&gt; &quot; per paragraph; its picture, &quot;@ &quot; and the path;
# and its 2 to 6 options, each &quot;[score] &quot; and the text. A &quot;⏎&quot; ends a text whose
# last character is a blank. Lines with &quot;#&quot; are notes; empty lines do not count.
</source>
        <translation># Вопросы в текстовом виде tstconv (UTF-8). Вопрос начинается строкой «===»;
# затем его текст, по строке «&gt; » на абзац; его рисунок, «@ » и путь;
# и его 2–6 вариантов, каждый «[балл] » и текст. «⏎» завершает текст,
# который кончается пробелом. Строки с «#» — заметки; пустые строки не в счёт.
</translation>
    </message>
    <message>
        <source>a question file cannot hold %1</source>
        <translation>в файле вопросов не может быть %1</translation>
    </message>
    <message>
        <source>the question file would not read back as these questions: a line of this question&apos;s text or an option looks like a marker or a score line (&quot;.&quot;, &quot;./&quot;, &quot;,1&quot;, &quot;.1&quot;) where the reader takes it for one; change that line</source>
        <translation>файл вопросов не прочитается обратно как эти вопросы: строка текста этого вопроса или вариант похожи на метку или строку балла («.», «./», «,1», «.1») там, где читающий примет их за неё; измените эту строку</translation>
    </message>
    <message>
        <source>%1: error: the text holds no question</source>
        <translation>%1: ошибка: в тексте нет ни одного вопроса</translation>
    </message>
    <message numerus="yes">
        <source>%n error(s) in the text</source>
        <translation>
            <numerusform>в тексте %n ошибка</numerusform>
            <numerusform>в тексте %n ошибки</numerusform>
            <numerusform>в тексте %n ошибок</numerusform>
        </translation>
    </message>
    <message>
        <source>Question %1 (line %2): its lines are not as the window lays out its text; read back, the text is laid out anew</source>
        <translation>Вопрос %1 (строка %2): его строки разбиты не так, как окно разбивает его текст; при обратном чтении текст будет разбит заново</translation>
    </message>
</context>
<context>
    <name>questionfile</name>
    <message>
        <source>a score line has no blanks</source>
        <translation>в строке балла не бывает пробелов</translation>
    </message>
    <message>
        <source>a score has no &quot;+&quot;</source>
        <translation>у балла не бывает знака «+»</translation>
    </message>
    <message>
        <source>&quot;-0&quot; is no score; write 0</source>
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
        <source>option %1 of question %2 has no text</source>
        <translation>у варианта %1 вопроса %2 нет текста</translation>
    </message>
    <message>
        <source>question %1 has no option with a positive score</source>
        <translation>у вопроса %1 нет варианта с положительным баллом</translation>
    </message>
    <message>
        <source>options %1 of question %2 share the top score %3</source>
        <translation>варианты %1 вопроса %2 делят высший балл %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no score line: %2</source>
        <translation>«%1» — не строка балла: %2</translation>
    </message>
    <message>
        <source>the file ends after an option&apos;s text, where its score line was expected</source>
        <translation>файл кончается после текста варианта, где ожидалась строка его балла</translation>
    </message>
    <message>
        <source>the file ends after a score line, where another option&apos;s text was expected</source>
        <translation>файл кончается после строки балла, где ожидался текст следующего варианта</translation>
    </message>
    <message>
        <source>the file ends after the picture marker &quot;./&quot;, where the picture&apos;s path was expected</source>
        <translation>файл кончается после метки рисунка «./», где ожидался путь к рисунку</translation>
    </message>
    <message>
        <source>the question that begins here has no picture marker (&quot;.&quot; or &quot;./&quot;) followed by its options and their score lines</source>
        <translation>у вопроса, который начинается здесь, нет метки рисунка («.» или «./»), за которой следуют его варианты и строки их баллов</translation>
    </message>
    <message>
        <source>the file has more than %1 lines: it is no question file</source>
        <translation>в файле больше %1 строк: это не файл вопросов</translation>
    </message>
    <message>
        <source>the picture&apos;s path of question %1 is empty</source>
        <translation>путь к рисунку вопроса %1 пуст</translation>
    </message>
    <message>
        <source>the line &quot;%1&quot; among the lines of a question&apos;s text is a score line: a picture marker (&quot;.&quot; or &quot;./&quot;) or a score line is probably missing above it</source>
        <translation>строка «%1» среди строк текста вопроса — это строка балла: выше неё, вероятно, пропущена метка рисунка («.» или «./») или строка балла</translation>
    </message>
    <message>
        <source>line %1, &quot;%2&quot;, is then read as the picture&apos;s path, which names no file</source>
        <translation>тогда строка %1, «%2», читается как путь к рисунку, а он не называет файла</translation>
    </message>
    <message>
        <source>a score line (&quot;,&quot; or &quot;.&quot; and a whole number) was expected after the text of option %1 on line %2, not &quot;%3&quot;</source>
        <translation>после текста варианта %1 в строке %2 ожидалась строка балла («,» или «.» и целое число), а не «%3»</translation>
    </message>
    <message>
        <source>a question has at most 6 options: the score line of option 6 begins with &quot;.&quot;, not &quot;,&quot;</source>
        <translation>у вопроса не больше 6 вариантов: строка балла варианта 6 начинается с «.», а не с «,»</translation>
    </message>
    <message>
        <source>the question ends after its first option, as this score line begins with &quot;.&quot;; a question has 2 to 6 options</source>
        <translation>вопрос кончается после первого же варианта, так как эта строка балла начинается с «.»; у вопроса от 2 до 6 вариантов</translation>
    </message>
    <message>
        <source>reading then fails at line %1: %2</source>
        <translation>тогда чтение не удаётся в строке %1: %2</translation>
    </message>
    <message>
        <source>the question&apos;s text ends here, at a line &quot;%1&quot;; if the &quot;%1&quot; is meant as a line of the question, the file cannot hold it (%2)</source>
        <translation>текст вопроса кончается здесь, на строке «%1»; если «%1» — строка вопроса, файл не может её хранить (%2)</translation>
    </message>
    <message>
        <source>the text of question %1 begins with an empty line; an empty line between two questions is read as the first line of the next one</source>
        <translation>текст вопроса %1 начинается с пустой строки; пустая строка между двумя вопросами читается как первая строка следующего</translation>
    </message>
    <message numerus="yes">
        <source>the file ends with %n empty line(s) after its last question, which the testing program would read as the start of another</source>
        <translation>
            <numerusform>файл кончается %n пустой строкой после последнего вопроса, которую программа тестирования прочтёт как начало ещё одного</numerusform>
            <numerusform>файл кончается %n пустыми строками после последнего вопроса, которые программа тестирования прочтёт как начало ещё одного</numerusform>
            <numerusform>файл кончается %n пустыми строками после последнего вопроса, которые программа тестирования прочтёт как начало ещё одного</numerusform>
        </translation>
    </message>
    <message>
        <source>the file ends after the picture marker, where the text of option 1 was expected</source>
        <translation>файл кончается после метки рисунка, где ожидался текст варианта 1</translation>
    </message>
</context>
<context>
    <name>recover</name>
    <message>
        <source>%1  %2  not a journal that can be read</source>
        <translation>%1  %2  не журнал, который можно прочитать</translation>
    </message>
    <message numerus="yes">
        <source>%1  %2  %n question(s) for %3</source>
        <translation>
            <numerusform>%1  %2  %n вопрос для %3</numerusform>
            <numerusform>%1  %2  %n вопроса для %3</numerusform>
            <numerusform>%1  %2  %n вопросов для %3</numerusform>
        </translation>
    </message>
    <message>
        <source>(no file named)</source>
        <translation>(файл не назван)</translation>
    </message>
    <message>
        <source>(the rest of it is damaged)</source>
        <translation>(остальное повреждено)</translation>
    </message>
    <message>
        <source>Unfinished (offered at the next start of the window):</source>
        <translation>Незавершённые (окно предложит их при следующем запуске):</translation>
    </message>
    <message>
        <source>Declined on the recovery box:</source>
        <translation>Отклонённые в окне восстановления:</translation>
    </message>
    <message>
        <source>Damaged, kept as they were:</source>
        <translation>Повреждённые, сохранённые как были:</translation>
    </message>
    <message>
        <source>No runs to recover in %1.</source>
        <translation>В %1 нет запусков для восстановления.</translation>
    </message>
    <message>
        <source>%1: not a journal that can be read</source>
        <translation>%1: не журнал, который можно прочитать</translation>
    </message>
    <message>
        <source>%1: holds no whole question; nothing written</source>
        <translation>%1: нет ни одного целого вопроса; ничего не записано</translation>
    </message>
    <message>
        <source>%1: a line holds a character that a question file cannot hold; nothing written</source>
        <translation>%1: строка содержит символ, который нельзя записать в файл вопросов; ничего не записано</translation>
    </message>
    <message>
        <source>Nothing written: %1</source>
        <translation>Ничего не записано: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n question(s) of %1 written into %2</source>
        <translation>
            <numerusform>%n вопрос из %1 записан в %2</numerusform>
            <numerusform>%n вопроса из %1 записаны в %2</numerusform>
            <numerusform>%n вопросов из %1 записаны в %2</numerusform>
        </translation>
    </message>
    <message>
        <source>The rest of the journal is damaged: only the whole questions before it were written.</source>
        <translation>Остальная часть журнала повреждена: записаны только целые вопросы до неё.</translation>
    </message>
    <message>
        <source>Try &quot;tstconv recover --help&quot;.</source>
        <translation>Попробуйте «tstconv recover --help».</translation>
    </message>
    <message>
        <source>Lists the runs of the window that its recovery journals hold: the unfinished ones, those declined on the recovery box (declined/) and the damaged ones (damaged/), with when each began, its question file and its whole questions. Given a run and a file, writes the run&apos;s whole questions into that file, the old file kept as FILE~.</source>
        <translation>Перечисляет запуски окна, которые хранят его журналы восстановления: незавершённые, отклонённые в окне восстановления (declined/) и повреждённые (damaged/), с временем начала, файлом вопросов и числом целых вопросов. Если указаны запуск и файл, записывает целые вопросы запуска в этот файл; прежний файл сохраняется как FILE~.</translation>
    </message>
    <message>
        <source>a run as the list names it, or a journal&apos;s path</source>
        <translation>запуск, как его называет список, или путь к журналу</translation>
    </message>
    <message>
        <source>the question file to write</source>
        <translation>файл вопросов для записи</translation>
    </message>
    <message>
        <source>Print this help.</source>
        <translation>Вывести эту справку.</translation>
    </message>
    <message>
        <source>tstconv recover [RUN FILE]</source>
        <translation>tstconv recover [ЗАПУСК ФАЙЛ]</translation>
    </message>
    <message>
        <source>lists the runs</source>
        <translation>перечисляет запуски</translation>
    </message>
    <message>
        <source>writes that run&apos;s questions into quiz.tst</source>
        <translation>записывает вопросы этого запуска в quiz.tst</translation>
    </message>
    <message>
        <source>tstconv recover takes a run and a file, or nothing.</source>
        <translation>tstconv recover принимает запуск и файл или ничего.</translation>
    </message>
</context>
<context>
    <name>template</name>
    <message>
        <source>Try &quot;tstconv template --help&quot;.</source>
        <translation>Попробуйте «tstconv template --help».</translation>
    </message>
    <message>
        <source>Writes a sheet to fill in with questions: a header row (question, option and score pairs, picture) and one worked example, in Russian. The format comes from the extension: .xlsx, .ods or .csv. tstconv convert takes the filled-in sheet.</source>
        <translation>Записывает лист, который заполняют вопросами: строка заголовка (вопрос, пары вариант — балл, рисунок) и один разобранный пример, по-русски. Формат определяется по расширению: .xlsx, .ods или .csv. Заполненный лист переводит tstconv convert.</translation>
    </message>
    <message>
        <source>the file to write</source>
        <translation>файл, который записать</translation>
    </message>
    <message>
        <source>Print this help.</source>
        <translation>Вывести эту справку.</translation>
    </message>
    <message>
        <source>tstconv template FILE</source>
        <translation>tstconv template ФАЙЛ</translation>
    </message>
    <message>
        <source>writes a workbook to fill in with questions</source>
        <translation>записывает книгу, которую заполняют вопросами</translation>
    </message>
    <message>
        <source>then takes its questions into quiz.tst</source>
        <translation>затем переносит её вопросы в quiz.tst</translation>
    </message>
    <message>
        <source>tstconv template takes one file.</source>
        <translation>tstconv template принимает один файл.</translation>
    </message>
    <message>
        <source>%1 is no .xlsx, .ods or .csv file</source>
        <translation>%1 — не файл .xlsx, .ods или .csv</translation>
    </message>
    <message>
        <source>Nothing written: %1</source>
        <translation>Ничего не записано: %1</translation>
    </message>
</context>
<context>
    <name>tstconv</name>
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
        <source>takes the questions of a GIFT file into quiz.tst</source>
        <translation>переносит вопросы файла GIFT в quiz.tst</translation>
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
        <source>Reads, checks and converts question files (.tst) of the tstwriter program.</source>
        <translation>Читает, проверяет и переводит файлы вопросов (.tst) программы tstwriter.</translation>
    </message>
    <message>
        <source>the command to run (see Commands below)</source>
        <translation>выполняемая команда (см. «Команды» ниже)</translation>
    </message>
    <message>
        <source>Try &quot;tstconv --help&quot;.</source>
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
    <message>
        <source>Exit codes:
  0  every file is as it should be (warnings allowed)
  1  a file has an error, or cannot be read or written
  2  the command line is wrong
</source>
        <translation>Коды выхода:
  0  все файлы в порядке (предупреждения допустимы)
  1  в файле ошибка, или его нельзя прочитать или записать
  2  неверная командная строка
</translation>
    </message>
    <message>
        <source>convert questions to and from GIFT, Aiken, Moodle XML, QTI 2.1 and spreadsheets</source>
        <translation>переводить вопросы в GIFT, Aiken, Moodle XML, QTI 2.1 и электронные таблицы и обратно</translation>
    </message>
    <message>
        <source>write a spreadsheet to fill in with questions</source>
        <translation>записать электронную таблицу, которую заполняют вопросами</translation>
    </message>
    <message>
        <source>list the window&apos;s unfinished and set-aside runs, or write one as a question file</source>
        <translation>перечислить незавершённые и отложенные запуски окна или записать один как файл вопросов</translation>
    </message>
    <message>
        <source>mend a question file in a text editor, in its plain-text form</source>
        <translation>исправить файл вопросов в текстовом редакторе, в текстовом виде</translation>
    </message>
    <message>
        <source>join question files into one, naming repeated questions</source>
        <translation>объединить файлы вопросов в один, называя повторы</translation>
    </message>
    <message>
        <source>The name %1 is not text of the system&apos;s encoding (UTF-8) and names no file; no file can be made under it. Choose a name in UTF-8.</source>
        <translation>Имя %1 — не текст в кодировке системы (UTF-8) и не называет никакого файла; файл под таким именем создать нельзя. Выберите имя в UTF-8.</translation>
    </message>
    <message>
        <source>make a folder for the testing computer: the file and its pictures</source>
        <translation>приготовить папку для компьютера тестирования: файл и его рисунки</translation>
    </message>
    <message>
        <source>mends quiz.tst in your text editor</source>
        <translation>исправляет quiz.tst в вашем текстовом редакторе</translation>
    </message>
    <message>
        <source>makes the folder that goes to the testing computer</source>
        <translation>готовит папку для компьютера тестирования</translation>
    </message>
    <message>
        <source>The library %1 is of version %2, tstconv of %3: install both from the same package.</source>
        <translation>Библиотека %1 версии %2, а tstconv версии %3: установите обе из одного пакета.</translation>
    </message>
    <message>
        <source>The library %1, which this command takes, cannot be loaded: %2</source>
        <translation>Библиотеку %1, нужную этой команде, не удаётся загрузить: %2</translation>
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
        <source>Also print the questions of each file readably, in UTF-8.</source>
        <translation>Также вывести вопросы каждого файла в читаемом виде, в UTF-8.</translation>
    </message>
    <message>
        <source>The question files to check.</source>
        <translation>Проверяемые файлы вопросов.</translation>
    </message>
    <message>
        <source>Try &quot;tstconv check --help&quot;.</source>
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
    <message>
        <source>the picture &quot;%1&quot; is named by a Windows path, which does not exist on this machine</source>
        <translation>рисунок «%1» назван путём Windows, которого на этой машине нет</translation>
    </message>
    <message>
        <source>the picture &quot;%1&quot; does not exist on this machine</source>
        <translation>рисунка «%1» на этой машине нет</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n more problem(s) not listed</source>
        <translation>
            <numerusform>%1: ещё %n замечание не показано</numerusform>
            <numerusform>%1: ещё %n замечания не показаны</numerusform>
            <numerusform>%1: ещё %n замечаний не показаны</numerusform>
        </translation>
    </message>
    <message>
        <source>the picture &quot;%1&quot; is no BMP, ICO, EMF or WMF file, the kinds the testing program shows</source>
        <translation>рисунок «%1» — не файл BMP, ICO, EMF или WMF, которые показывает программа тестирования</translation>
    </message>
    <message>
        <source>Reads question files back line by line, as the window writes them, and prints, for each, what is wrong with it, with line numbers: errors (line ends other than CR LF, text that is not Windows-1251, a line where a marker or a score line was expected and something else stands, a score line in a wrong form, a score line among a question&apos;s lines, option counts outside 2 to 6) and warnings (no positive score, a shared top score, an empty option, a question whose text begins with an empty line, a picture that is not on this machine or is no BMP, ICO, EMF or WMF file, the kinds the testing program shows, a question that repeats another).</source>
        <translation>Читает файлы вопросов строка за строкой, как их пишет окно, и выводит для каждого, что с ним не так, с номерами строк: ошибки (концы строк не CR LF, текст не в Windows-1251, строка, где ожидалась метка или строка балла, а стоит другое, строки баллов в неверной форме, строка балла среди строк вопроса, число вариантов вне 2–6) и предупреждения (нет положительного балла, высший балл у нескольких вариантов, пустой вариант, текст вопроса начинается с пустой строки, рисунка нет на этой машине или он не BMP, ICO, EMF или WMF, которые показывает программа тестирования, вопрос повторяет другой).</translation>
    </message>
</context>
<context>
    <name>tstconv::duplicates</name>
    <message>
        <source>question %1 repeats question %2 (line %3): the same text, picture and options</source>
        <translation>вопрос %1 повторяет вопрос %2 (строка %3): тот же текст, рисунок и варианты</translation>
    </message>
    <message>
        <source>question %1 repeats question %2 of %3 (line %4): the same text, picture and options</source>
        <translation>вопрос %1 повторяет вопрос %2 из %3 (строка %4): тот же текст, рисунок и варианты</translation>
    </message>
</context>
<context>
    <name>tstconv::edit</name>
    <message>
        <source>Edit the text again? (y/n) </source>
        <translation>Исправить текст ещё раз? (y/n) </translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 нельзя прочитать: %2</translation>
    </message>
    <message>
        <source>%1 is not a sound question file; tstconv check %1 says why</source>
        <translation>%1 — неисправный файл вопросов; tstconv check %1 скажет почему</translation>
    </message>
    <message>
        <source>no room for the text in the temporary folder</source>
        <translation>во временной папке нет места для текста</translation>
    </message>
    <message>
        <source>The text is unchanged; %1 is left as it was.</source>
        <translation>Текст не изменён; %1 остался как был.</translation>
    </message>
    <message>
        <source>the text has errors</source>
        <translation>в тексте ошибки</translation>
    </message>
    <message>
        <source>Nothing written: %1</source>
        <translation>Ничего не записано: %1</translation>
    </message>
    <message>
        <source>%1; %2 is left as it was</source>
        <translation>%1; %2 остался как был</translation>
    </message>
    <message>
        <source>%1; %2 is left as it was, and your text is kept in %3</source>
        <translation>%1; %2 остался как был, а ваш текст сохранён в %3</translation>
    </message>
    <message>
        <source>No question changed; %1 is left as it was.</source>
        <translation>Ни один вопрос не изменён; %1 остался как был.</translation>
    </message>
    <message>
        <source>%1 changed while you edited it</source>
        <translation>%1 изменился, пока вы его правили</translation>
    </message>
    <message>
        <source>%1 written: %2; %3 new or changed, %4 of the old ones gone; the old file is kept as %1~</source>
        <translation>%1 записан: %2; новых или изменённых %3, прежних исчезло %4; старый файл сохранён как %1~</translation>
    </message>
    <message numerus="yes">
        <source>%n question(s)</source>
        <translation>
            <numerusform>%n вопрос</numerusform>
            <numerusform>%n вопроса</numerusform>
            <numerusform>%n вопросов</numerusform>
        </translation>
    </message>
    <message>
        <source>Opens the questions of a question file in a text editor ($VISUAL, else $EDITOR, else editor), in the plain-text form of tstconv convert --to text. When the editor ends, the text is read back; an error is named with its line, and you may edit again or give up. Nothing is written until the whole text reads; then the file is replaced the safe way, its old content kept as FILE~. Questions left as they were keep their lines byte for byte. The editor command may hold options (EDITOR=&quot;emacs -nw&quot;); the shell reads it, the file&apos;s name goes to it as it is.</source>
        <translation>Открывает вопросы файла вопросов в текстовом редакторе ($VISUAL, иначе $EDITOR, иначе editor) в текстовом виде tstconv convert --to text. Когда редактор закрыт, текст читается обратно; ошибка называется с номером строки, и можно исправить ещё раз или отказаться. Пока весь текст не прочитан, ничего не записывается; затем файл надёжно заменяется, а прежнее содержимое сохраняется как FILE~. Вопросы, оставленные как были, сохраняют свои строки байт в байт. Команда редактора может содержать параметры (EDITOR=&quot;emacs -nw&quot;); её читает оболочка, а имя файла передаётся ей как есть.</translation>
    </message>
    <message>
        <source>Print this help.</source>
        <translation>Вывести эту справку.</translation>
    </message>
    <message>
        <source>The question file to edit.</source>
        <translation>Исправляемый файл вопросов.</translation>
    </message>
    <message>
        <source>Try &quot;tstconv edit --help&quot;.</source>
        <translation>Попробуйте «tstconv edit --help».</translation>
    </message>
    <message>
        <source>tstconv edit FILE</source>
        <translation>tstconv edit ФАЙЛ</translation>
    </message>
    <message>
        <source>mends quiz.tst in your editor</source>
        <translation>исправляет quiz.tst в вашем редакторе</translation>
    </message>
    <message>
        <source>the same in nano</source>
        <translation>то же в nano</translation>
    </message>
    <message>
        <source>the same in a window editor that must be told to wait</source>
        <translation>то же в оконном редакторе, которому надо сказать, чтобы ждал</translation>
    </message>
    <message>
        <source>tstconv edit takes one question file.</source>
        <translation>tstconv edit принимает один файл вопросов.</translation>
    </message>
    <message>
        <source>the editor %1 could not be run: %2</source>
        <translation>редактор %1 не удалось запустить: %2</translation>
    </message>
    <message>
        <source>the editor %1 was killed</source>
        <translation>редактор %1 был убит</translation>
    </message>
    <message>
        <source>the editor %1 was ended by signal %2</source>
        <translation>редактор %1 завершён сигналом %2</translation>
    </message>
    <message>
        <source>the editor %1 ended with status %2</source>
        <translation>редактор %1 завершился с кодом %2</translation>
    </message>
</context>
<context>
    <name>tstconv::merge</name>
    <message>
        <source>Nothing written: %1 cannot be read: %2</source>
        <translation>Ничего не записано: %1 нельзя прочитать: %2</translation>
    </message>
    <message>
        <source>Nothing written: %1 is not a sound question file; tstconv check %1 says why</source>
        <translation>Ничего не записано: %1 — неисправный файл вопросов; tstconv check %1 скажет почему</translation>
    </message>
    <message>
        <source>left out: </source>
        <translation>пропущен: </translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>предупреждение: </translation>
    </message>
    <message>
        <source>%1:%2: the picture&apos;s path is taken from the file&apos;s folder; written as %3</source>
        <translation>%1:%2: путь к рисунку отсчитывается от папки файла; записан как %3</translation>
    </message>
    <message>
        <source>Nothing written: the files hold no question</source>
        <translation>Ничего не записано: в файлах нет ни одного вопроса</translation>
    </message>
    <message>
        <source>Nothing written: %1:%2: %3</source>
        <translation>Ничего не записано: %1:%2: %3</translation>
    </message>
    <message>
        <source>Nothing written: %1</source>
        <translation>Ничего не записано: %1</translation>
    </message>
    <message>
        <source>%1 written: %2 of %3, %4 left out</source>
        <translation>%1 записан: %2 из %3, пропущено %4</translation>
    </message>
    <message numerus="yes">
        <source>%n question(s)</source>
        <translation>
            <numerusform>%n вопрос</numerusform>
            <numerusform>%n вопроса</numerusform>
            <numerusform>%n вопросов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n файла</numerusform>
            <numerusform>%n файлов</numerusform>
            <numerusform>%n файлов</numerusform>
        </translation>
    </message>
    <message>
        <source>Joins the questions of question files, in the order given, into one question file. A question whose text, picture and options equal those of a question before it is reported with both places; --skip-duplicates leaves such copies out. A picture named by a relative path is written with its full path. OUT is written the safe way, its old content kept as OUT~; it may be one of the files.</source>
        <translation>Объединяет вопросы файлов вопросов в заданном порядке в один файл вопросов. О вопросе, у которого текст, рисунок и варианты те же, что у вопроса перед ним, сообщается с указанием обоих мест; --skip-duplicates пропускает такие повторы. Рисунок, названный относительным путём, записывается с полным путём. OUT записывается надёжно, прежнее содержимое сохраняется как OUT~; это может быть один из файлов.</translation>
    </message>
    <message>
        <source>Print this help.</source>
        <translation>Вывести эту справку.</translation>
    </message>
    <message>
        <source>The question file to write.</source>
        <translation>Записываемый файл вопросов.</translation>
    </message>
    <message>
        <source>Leave out a question equal to one before it.</source>
        <translation>Пропускать вопрос, равный одному из предыдущих.</translation>
    </message>
    <message>
        <source>The question files to join.</source>
        <translation>Объединяемые файлы вопросов.</translation>
    </message>
    <message>
        <source>Try &quot;tstconv merge --help&quot;.</source>
        <translation>Попробуйте «tstconv merge --help».</translation>
    </message>
    <message>
        <source>tstconv merge [options] FILE... -o OUT</source>
        <translation>tstconv merge [параметры] ФАЙЛ... -o OUT</translation>
    </message>
    <message>
        <source>joins two files into all.tst, naming the questions they share</source>
        <translation>объединяет два файла в all.tst, называя общие вопросы</translation>
    </message>
    <message>
        <source>adds to a.tst the questions of b.tst it does not hold yet</source>
        <translation>добавляет в a.tst те вопросы b.tst, которых в нём ещё нет</translation>
    </message>
    <message>
        <source>tstconv merge takes question files and -o OUT.</source>
        <translation>tstconv merge принимает файлы вопросов и -o OUT.</translation>
    </message>
</context>
<context>
    <name>tstconv::pack</name>
    <message>
        <source>it has two backslashes in a row</source>
        <translation>в нём две обратные косые черты подряд</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; holds &quot;%2&quot;, which Windows does not take in a name</source>
        <translation>в имени «%1» есть «%2», а Windows не допускает его в именах</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; ends in a blank or a full stop, which Windows drops</source>
        <translation>имя «%1» кончается пробелом или точкой, которые Windows отбрасывает</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; is one Windows keeps for a device</source>
        <translation>имя «%1» Windows оставляет за устройством</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 нельзя прочитать: %2</translation>
    </message>
    <message>
        <source>%1 is not a sound question file; tstconv check %1 says why</source>
        <translation>%1 — неисправный файл вопросов; tstconv check %1 скажет почему</translation>
    </message>
    <message>
        <source>FOLDER is the folder of the question file itself; pack into another one</source>
        <translation>ПАПКА — это папка самого файла вопросов; укладывайте в другую</translation>
    </message>
    <message>
        <source>%1:%2: the picture&apos;s path on the testing computer, %3, is longer than Windows takes (%4 characters)</source>
        <translation>%1:%2: путь к рисунку на компьютере тестирования, %3, длиннее, чем принимает Windows (%4 символов)</translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) missing; --skip packs without them</source>
        <translation>
            <numerusform>нет %n рисунка; --skip уложит без них</numerusform>
            <numerusform>нет %n рисунков; --skip уложит без них</numerusform>
            <numerusform>нет %n рисунков; --skip уложит без них</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing written: %1</source>
        <translation>Ничего не записано: %1</translation>
    </message>
    <message>
        <source>it is larger than 64 MiB</source>
        <translation>он больше 64 МиБ</translation>
    </message>
    <message>
        <source>%1:%2: question %3: the picture %4: %5</source>
        <translation>%1:%2: вопрос %3: рисунок %4: %5</translation>
    </message>
    <message>
        <source>question %1 names it all the same; put the picture there yourself: %2</source>
        <translation>вопрос %1 всё равно называет его; положите рисунок туда сами: %2</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>папку %1 нельзя создать</translation>
    </message>
    <message>
        <source>%1 written, with %2 (%3 made bitmaps); copy the folder %4 to %5 on the testing computer</source>
        <translation>%1 записан, с ним %2 (в BMP переведено %3); скопируйте папку %4 в %5 на компьютере тестирования</translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s)</source>
        <translation>
            <numerusform>%n рисунок</numerusform>
            <numerusform>%n рисунка</numerusform>
            <numerusform>%n рисунков</numerusform>
        </translation>
    </message>
    <message>
        <source>it holds &quot;/&quot;; a Windows path has backslashes</source>
        <translation>в нём есть «/»; в пути Windows — обратная косая черта</translation>
    </message>
    <message>
        <source>it begins neither with a drive letter and a backslash (C:\) nor with \\server\share</source>
        <translation>он начинается не с буквы диска и обратной косой черты (C:\) и не с \\сервер\ресурс</translation>
    </message>
    <message>
        <source>Windows-1251, the code page of the question file, cannot hold it</source>
        <translation>его не записать в Windows-1251, кодировке файла вопросов</translation>
    </message>
    <message>
        <source>Makes what goes to the testing computer: FOLDER gets a copy of FILE.tst whose picture lines name &lt;base&gt;\&lt;picture&apos;s file&gt;, and every picture. BMP, ICO, EMF and WMF are copied as they are; PNG, JPEG, GIF and other kinds become 24-bit bitmaps (.bmp). Two different pictures of one name get names of their own. A picture that cannot be had is named, and nothing is written unless --skip is given. Copy FOLDER to &lt;base&gt; on the testing computer.</source>
        <translation>Готовит то, что пойдёт на компьютер тестирования: в ПАПКУ кладётся копия ФАЙЛА.tst, строки рисунков которой называют &lt;base&gt;\&lt;файл рисунка&gt;, и все рисунки. BMP, ICO, EMF и WMF копируются как есть; PNG, JPEG, GIF и прочие становятся 24-битными BMP (.bmp). Два разных рисунка с одним именем получают свои имена. О рисунке, которого нет, сообщается, и тогда ничего не записывается, если не задан --skip. Скопируйте ПАПКУ в &lt;base&gt; на компьютере тестирования.</translation>
    </message>
    <message>
        <source>Print this help.</source>
        <translation>Вывести эту справку.</translation>
    </message>
    <message>
        <source>The folder FOLDER becomes on the testing computer, a Windows path: C:\Тесты\физика or \\server\share\tests.</source>
        <translation>Папка, которой ПАПКА станет на компьютере тестирования, путь Windows: C:\Тесты\физика или \\сервер\ресурс\тесты.</translation>
    </message>
    <message>
        <source>Pack when a picture is missing; its question still names where it belongs.</source>
        <translation>Укладывать, даже если рисунка нет; его вопрос всё равно называет, где он должен лежать.</translation>
    </message>
    <message>
        <source>Look up a picture that is not at its path by its file name in this folder.</source>
        <translation>Искать рисунок, которого нет по его пути, по имени файла в этой папке.</translation>
    </message>
    <message>
        <source>The question file to pack.</source>
        <translation>Укладываемый файл вопросов.</translation>
    </message>
    <message>
        <source>The folder to pack it into.</source>
        <translation>Папка, в которую его уложить.</translation>
    </message>
    <message>
        <source>Try &quot;tstconv pack --help&quot;.</source>
        <translation>Попробуйте «tstconv pack --help».</translation>
    </message>
    <message>
        <source>tstconv pack [options] FILE FOLDER --base PATH</source>
        <translation>tstconv pack [параметры] ФАЙЛ ПАПКА --base ПУТЬ</translation>
    </message>
    <message>
        <source>packs физика.tst and its pictures for C:\Тесты\физика</source>
        <translation>укладывает физика.tst с рисунками для C:\Тесты\физика</translation>
    </message>
    <message>
        <source>the same for a network share, without the pictures that are missing</source>
        <translation>то же для сетевой папки, без недостающих рисунков</translation>
    </message>
    <message>
        <source>tstconv pack takes FILE, FOLDER and --base.</source>
        <translation>tstconv pack принимает ФАЙЛ, ПАПКУ и --base.</translation>
    </message>
    <message>
        <source>--base %1 is no Windows folder: %2</source>
        <translation>--base %1 — не папка Windows: %2</translation>
    </message>
</context>
</TS>
