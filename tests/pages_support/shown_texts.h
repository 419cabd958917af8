#pragma once
// What a user can read in a window, and which of it a language switch left
// in the former language.
//
// shownTexts() gathers the texts of every widget shown below `root`: what
// they paint (labels, buttons, list rows, headers, texts drawn on charts and
// graphs, caught as the widgets render), the items and headers of their
// lists, their tool tips and window titles. Main thread.
//
// LanguageTables holds the six string tables of the bundle. A text "of" a
// language is one its table gives for some key (a key it has no entry for
// gives the key itself; "%1" in an entry stands for any text). A text left
// in the former language is one shown before and after a switch that is of
// the former language and of no entry of the new one.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QRegularExpression>
#include <QString>

class QWidget;

namespace pagetest {

std::set<QString> shownTexts(QWidget& root);

class LanguageTables {
 public:
  // The tables of `bundleFolder`/<code>.lproj/English.strings.
  explicit LanguageTables(const std::string& bundleFolder);

  bool isOf(const std::string& code, const QString& text) const;
  // The texts of `before` still in `after` that are of `from` and not of `to`.
  std::vector<QString> leftInFormer(const std::set<QString>& before, const std::set<QString>& after,
                                    const std::string& from, const std::string& to) const;
  // Entries of `code` that give their English key unchanged.
  std::vector<std::string> untranslated(const std::string& code) const;
  size_t keyCount() const { return keys_.size(); }

 private:
  struct Table {
    std::set<QString> texts;
    std::vector<QRegularExpression> patterns;
    std::map<std::string, std::string> entries;
  };
  std::set<std::string> keys_;
  std::map<std::string, Table> tables_;
};

}  // namespace pagetest
