#pragma once

#include "resources/resource.h"

// The built-in languages, in the order of their numbers.
inline constexpr int kBuiltInLanguageIds[] = {
    IDR_LNG_GERMAN, IDR_LNG_ENGLISH, IDR_LNG_FRANCAIS, IDR_LNG_ESPANOL,    IDR_LNG_ITALIANO, IDR_LNG_SLOVAK,
    IDR_LNG_GALEGO, IDR_LNG_RUSSIAN, IDR_LNG_MAGYAR,   IDR_LNG_NEDERLANDS, IDR_LNG_POLSKI,   IDR_LNG_ELLENIKA,
    IDR_LNG_PORTBR, IDR_LNG_TURKISH, IDR_LNG_BOSANSKI, IDR_LNG_HRVATSKI,   IDR_LNG_SRPSKI,   IDR_LNG_JAPANESE,
};
