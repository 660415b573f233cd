#include "vcl/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vcl {

namespace {

QLocale japanese() {
    return QLocale(QLocale::Japanese, QLocale::Japan);
}

} // namespace

void UseJapaneseLocale() {
    QLocale::setDefault(japanese());
}

bool LoadQtTranslations(QCoreApplication& app) {
    // qtbase holds the texts of the standard dialogs, their buttons and the text controls'
    // menus; the application owns the translator.
    auto* translator = new QTranslator(&app);
    if (!translator->load(japanese(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace vcl
