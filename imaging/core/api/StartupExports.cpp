// Exports of the start-up settings: interface language and text faces.

#include "imaging/core/startup/Language.h"
#include "imaging/include/kvscan.h"

extern "C" int16_t KVSetLanguage(int16_t language, const char* textFont, const char* secondFont,
                                 int16_t characterSet) {
    return tvx::kvscan::setLanguage(language, textFont, secondFont, characterSet);
}
