#include "pages/status/disk_view.h"

#include <QPainter>

#include "model/language_bundle.h"
#include "pages/framework/byte_count_text.h"
#include "pages/status/disk_slots.h"
#include "shell/bundle_image.h"

namespace pages::status {

using metrics::FileTypeName;

DiskView::DiskView(QWidget* parent, metrics::VolumeInfo::VolumePtr volume)
    : GraphView(parent), volumeInfo_(volume ? std::move(volume) : metrics::VolumeInfo::getMainVolume()) {
  setObjectName("dbView");
}

GraphColors DiskView::colorsForFileType(FileTypeName fileTypeName) {
  switch (fileTypeName) {
    case FileTypeName::Apps: return themeColors("disk_apps_stroke_color", "disk_apps_fill_color");
    case FileTypeName::IOS:
    case FileTypeName::iCloud:
    case FileTypeName::iTunes: return themeColors("disk_backup_stroke_color", "disk_backup_fill_color");
    case FileTypeName::Document: return themeColors("disk_document_stroke_color", "disk_document_fill_color");
    case FileTypeName::Available: return themeColors("disk_available_stroke_color", "disk_available_fill_color");
    default: return themeColors("disk_other_stroke_color", "disk_other_fill_color");
  }
}

void DiskView::drawDiskBarGraph(QPainter* painter) {
  const int64_t capacity = volumeInfo_ ? volumeInfo_->capacity : 0;
  drawCategoryInfo(painter, graph_constants::diskBarOffset, shell::bundleImage("Disk"),
                   QString::fromStdString(byteCountText(capacity)));
  const GraphRect bar = barChartRectangle(graph_constants::diskBarOffset);
  const GraphColors empty = colorsForFileType(FileTypeName::Available);
  drawRoundedRect(bar, painter, graph_constants::barChartCornerRadius, empty.strokeColor, empty.fillColor);
  if (!volumeInfo_) return;
  const auto distribution = volumeInfo_->getDistribution();
  if (!distribution) return;
  GraphRect clip = bar;
  const auto count = static_cast<int64_t>(distribution->size());
  for (const DiskSegment& segment : diskSegments(*distribution)) {
    const metrics::FileType& entry = (*distribution)[segment.entry];
    const std::string word(metrics::name(entry.name));
    const GraphColors colors = colorsForFileType(entry.name);
    drawClipRect(painter, bar, clip, entry.percent, colors);
    drawLegendInfo(painter, bar, segment.slot, QString::fromStdString(model::LanguageBundle::localized(word)),
                   QString::fromStdString(byteCountText(entry.bytes)), count, colors);
  }
}

void DiskView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawDiskBarGraph(&painter);
}

}  // namespace pages::status
