// The programs speak Japanese whatever the session's locale: their own texts, the layer's
// messages, Qt's standard dialogs (Qt's Japanese translations) and the browser engine's own
// pages (its Japanese locale, which it takes from the default locale as it starts).
#pragma once

class QCoreApplication;

namespace vcl {

// The language of every text, Qt's and the engine's: Japanese, as written in Japan.
void UseJapaneseLocale();

// Loads Qt's Japanese translations into the application, from where Qt's translations are
// installed. Returns false when they are not there; Qt's texts then stay in English.
bool LoadQtTranslations(QCoreApplication& app);

} // namespace vcl
