#pragma once
// Qt's own texts (the buttons of message boxes, file and folder dialogs) in the interface's language.

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace orvane {

// The tool speaks Chinese whatever the system's language, and so must the dialogs Qt draws for it.
// Qt's Chinese catalogue is taken from where this Qt keeps its translations, else from a
// "translations" folder beside the program (where a deployed build carries it). False, and English
// dialogs, when neither has it.
inline bool installQtTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const QString& dir : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), dir))
            return QCoreApplication::installTranslator(translator);
    }
    delete translator;
    return false;
}

} // namespace orvane
