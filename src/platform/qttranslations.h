#pragma once

class QLocale;
class QTranslator;

// Qt's own texts (the file dialogs' labels and buttons, the text fields'
// context menus) in the language of locale, from Qt's installed translations.
// The program's texts and the message boxes' captions are set explicitly and
// stay as they are. The translator belongs to the application; null when Qt
// has no translation for the locale.
QTranslator* installQtTranslations(const QLocale& locale);
