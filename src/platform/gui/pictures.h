#pragma once
// Pictures as Qt images: icon references (platform::IconRef) resolved through
// the desktop's icon theme first and the bundle's own drawings after, and
// files shown by their MIME type's icon. GUI thread only.
#include <string>
#include <string_view>

#include <QIcon>
#include <QPixmap>
#include <QSize>

#include "platform/core/types.h"

namespace platform::gui {

// Where the desktop named no icon theme (a bare X server, a window manager
// without settings, the offscreen platform), the first installed of the
// common full-colour themes, so theme icons are found as on a desktop.
// Leaves a desktop's own choice alone.
void useInstalledIconTheme();

// The first of the reference's theme names the current theme has, else its
// file (SVG drawn by Qt SVG at every size, or a bitmap), else for a bare file
// kind name ("folder", "image-x-generic", ...) the bundle's picture of that
// kind. Null when nothing fits.
QIcon icon(const IconRef& ref);

// platform::Bundle::imageNamed(name) as an icon; `fallback` when null.
QIcon pictureIcon(std::string_view name, const QIcon& fallback = {});

// The picture at the size its bundle drawing declares (64 × 64 when it has no
// drawing), for the screen's pixel ratio. Null when there is none.
QPixmap picture(std::string_view name);

// The icon of a file or folder by its MIME type (from its name), falling back
// to the type's generic icon and then to the bundle's document, picture or
// folder drawing. Never null.
QIcon fileIcon(const std::string& path, bool folder);

// True when at least two clearly different colours are painted inside the
// picture's opaque area: a drawing, not a flat tile or a one-colour glyph.
bool hasTwoColours(const QImage& image);

}  // namespace platform::gui
