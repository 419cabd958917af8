#include "platform/gui/fonts.h"

#include <array>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace platform::gui {
namespace {

struct FontChoice {
  QString family;
  QString style;  // empty: the family's regular face
};

// An installed family, or one the font configuration substitutes for the
// name ("Arial" -> "Liberation Sans"). A name nobody knows gets the same
// default face as any other unknown name, which tells the two apart.
std::optional<QString> installedFamily(const QString& family) {
  if (QFontDatabase::hasFamily(family)) return family;
  static const QString unknownDefault = QFontInfo(QFont(QStringLiteral("sweepora-no-such-family"))).family();
  QString matched = QFontInfo(QFont(family)).family();
  if (matched.isEmpty() || matched == unknownDefault) return std::nullopt;
  return matched;
}

std::optional<QString> styleOf(const QString& family, const QString& style) {
  for (const QString& known : QFontDatabase::styles(family))
    if (known.compare(style, Qt::CaseInsensitive) == 0) return known;
  for (const char* regular : {"Regular", "Roman", "Plain"})
    if (style.compare(QLatin1String(regular), Qt::CaseInsensitive) == 0) return QString();
  return std::nullopt;
}

std::optional<FontChoice> resolve(const QString& name) {
  if (name.trimmed().isEmpty()) return std::nullopt;
  if (auto family = installedFamily(name)) return FontChoice{*family, {}};
  // "Family-Style" (PostScript-like) or "Family Style" (full name).
  for (qsizetype cut = name.size() - 1; cut > 0; --cut) {
    QChar c = name.at(cut);
    if (c != u'-' && c != u' ') continue;
    QString familyPart = name.left(cut).trimmed();
    QString stylePart = name.mid(cut + 1).trimmed();
    if (familyPart.isEmpty() || stylePart.isEmpty()) continue;
    auto family = installedFamily(familyPart);
    if (!family) continue;
    if (auto style = styleOf(*family, stylePart)) return FontChoice{*family, *style};
  }
  return std::nullopt;
}

// Answers are kept for the run: installed fonts do not change under us, and
// pages ask for the same few names for every row. A miss is logged once.
std::optional<FontChoice> lookUp(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::optional<FontChoice>> known;
  std::lock_guard lock(mutex);
  auto it = known.find(name);
  if (it != known.end()) return it->second;
  auto choice = resolve(QString::fromStdString(name));
  if (!choice) std::cerr << "Font \"" << name << "\" is not installed; using the default family" << std::endl;
  known.emplace(name, choice);
  return choice;
}

}  // namespace

QFont fontNamed(const std::string& name, double pointSize) {
  double size = pointSize > 0 ? pointSize : QFont().pointSizeF();
  auto choice = lookUp(name);
  if (!choice) return systemFont(size);
  QFont font = choice->style.isEmpty() ? QFont(choice->family) : QFontDatabase::font(choice->family, choice->style, 12);
  font.setPointSizeF(size);
  return font;
}

bool hasFontNamed(const std::string& name) { return lookUp(name).has_value(); }

QFont systemFont(double pointSize, bool bold) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  if (pointSize > 0) font.setPointSizeF(pointSize);
  font.setBold(bold);
  return font;
}

}  // namespace platform::gui
