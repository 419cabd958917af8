#pragma once
// The measure distinct_text.h cuts by, in a Qt font: whole pixels, rounded
// up as Qt's own elision counts them, so a text cut to fit is never cut
// again when drawn. GUI thread only.
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include "pages/modules/duplicate/distinct_text.h"

namespace pages::duplicate {

inline TextWidth widthInFont(const QFont& font) {
  return [metrics = QFontMetricsF(font)](std::string_view text) {
    return static_cast<int>(
        std::ceil(metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))));
  };
}

}  // namespace pages::duplicate
