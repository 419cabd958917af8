#pragma once
// The one way a widget asks for a visible text: its English wording looked
// up in the chosen interface language (the key itself when the language has
// no entry). Files bring it in with `using settings::L;`.
#include <string_view>

#include <QString>

#include "model/language_bundle.h"

namespace settings {

inline QString L(std::string_view english) {
  return QString::fromStdString(model::LanguageBundle::localized(english));
}

}  // namespace settings
