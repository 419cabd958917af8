#include "pages_support/shown_texts.h"

#include <climits>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextDocument>
#include <QWidget>

#include "platform/resources/plist.h"

namespace pagetest {
namespace {

void add(std::set<QString>& out, QString text) {
  text = text.trimmed();
  if (!text.isEmpty()) out.insert(text);
}

// A device that keeps nothing but the texts painted on it.
class TextEngine : public QPaintEngine {
 public:
  explicit TextEngine(std::set<QString>& out) : QPaintEngine(QPaintEngine::AllFeatures), out_(out) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTextItem(const QPointF&, const QTextItem& item) override { add(out_, item.text()); }
  Type type() const override { return QPaintEngine::User; }

 private:
  std::set<QString>& out_;
};

class TextDevice : public QPaintDevice {
 public:
  TextDevice(QSize size, std::set<QString>& out) : size_(size), engine_(out) {}
  ~TextDevice() override = default;
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmWidthMM: return size_.width() * 254 / 960;
      case PdmHeightMM: return size_.height() * 254 / 960;
      case PdmNumColors: return INT_MAX;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  QSize size_;
  mutable TextEngine engine_;
};

void modelTexts(const QAbstractItemModel& model, const QModelIndex& parent, std::set<QString>& out) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    for (int column = 0; column < model.columnCount(parent); ++column) {
      const QModelIndex index = model.index(row, column, parent);
      add(out, model.data(index, Qt::DisplayRole).toString());
      add(out, model.data(index, Qt::ToolTipRole).toString());
      if (column == 0 && model.hasChildren(index)) modelTexts(model, index, out);
    }
  }
}

void headerTexts(const QHeaderView* header, std::set<QString>& out) {
  if (header == nullptr || !header->isVisible() || header->model() == nullptr) return;
  for (int section = 0; section < header->count(); ++section)
    add(out, header->model()->headerData(section, header->orientation(), Qt::DisplayRole).toString());
}

void widgetTexts(const QWidget& widget, std::set<QString>& out) {
  add(out, widget.toolTip());
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    QString text = label->text();
    if (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText) {
      QTextDocument document;
      document.setHtml(text);
      text = document.toPlainText();
    }
    add(out, text);
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    add(out, QString(button->text()).remove(u'&'));
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
    add(out, edit->text());
    add(out, edit->placeholderText());
  } else if (const auto* box = qobject_cast<const QComboBox*>(&widget)) {
    for (int i = 0; i < box->count(); ++i) add(out, box->itemText(i));
  } else if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget)) {
    if (view->model() != nullptr) modelTexts(*view->model(), view->rootIndex(), out);
  }
  if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) headerTexts(header, out);
}

std::set<QString> tableTexts(const std::map<std::string, std::string>& entries, const std::set<std::string>& keys) {
  std::set<QString> texts;
  for (const std::string& key : keys) {
    auto it = entries.find(key);
    texts.insert(QString::fromStdString(it == entries.end() ? key : it->second).trimmed());
  }
  return texts;
}

}  // namespace

std::set<QString> shownTexts(QWidget& root) {
  std::set<QString> out;
  if (!root.isVisible()) return out;
  add(out, root.windowTitle());
  widgetTexts(root, out);
  for (const QWidget* child : root.findChildren<QWidget*>())
    if (child->isVisible()) widgetTexts(*child, out);
  TextDevice device(root.size(), out);
  root.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  return out;
}

LanguageTables::LanguageTables(const std::string& bundleFolder) {
  for (const char* code : {"en", "ja", "fr", "es", "de", "zh-Hant"}) {
    auto root = platform::plist::readFile(bundleFolder + "/" + code + ".lproj/English.strings");
    Table& table = tables_[code];
    if (const auto* dict = root ? root->dictionary() : nullptr)
      for (const auto& [key, value] : *dict)
        if (const auto* text = value.string()) {
          table.entries[key] = *text;
          keys_.insert(key);
        }
  }
  for (auto& [code, table] : tables_) {
    table.texts = tableTexts(table.entries, keys_);
    for (const QString& text : table.texts) {
      if (!text.contains(QStringLiteral("%1"))) continue;
      QString pattern = QRegularExpression::escape(text);
      pattern.replace(QStringLiteral("%1"), QStringLiteral(".+"));
      table.patterns.emplace_back(QRegularExpression::anchoredPattern(pattern));
    }
  }
}

bool LanguageTables::isOf(const std::string& code, const QString& text) const {
  const Table& table = tables_.at(code);
  if (table.texts.count(text) != 0) return true;
  for (const QRegularExpression& pattern : table.patterns)
    if (pattern.match(text).hasMatch()) return true;
  return false;
}

std::vector<QString> LanguageTables::leftInFormer(const std::set<QString>& before, const std::set<QString>& after,
                                                  const std::string& from, const std::string& to) const {
  std::vector<QString> left;
  for (const QString& text : before)
    if (after.count(text) != 0 && isOf(from, text) && !isOf(to, text)) left.push_back(text);
  return left;
}

std::vector<std::string> LanguageTables::untranslated(const std::string& code) const {
  std::vector<std::string> same;
  for (const auto& [key, text] : tables_.at(code).entries)
    if (key == text) same.push_back(key);
  return same;
}

}  // namespace pagetest
