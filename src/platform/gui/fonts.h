#pragma once
// Fonts by name, the way the rest of the code asks for them: a family name
// ("Liberation Sans"), a family with a style ("Liberation Sans Bold",
// "Liberation Sans-Bold") or an alias the font configuration knows ("Arial").
// A name the system cannot serve falls back to the default family; the first
// miss of each name is logged, later ones are quiet. Call on the GUI thread.
#include <string>

#include <QFont>

namespace platform::gui {

QFont fontNamed(const std::string& name, double pointSize);

// True when fontNamed() would find the name without falling back.
bool hasFontNamed(const std::string& name);

// The default user-interface font in the given size.
QFont systemFont(double pointSize, bool bold = false);

}  // namespace platform::gui
