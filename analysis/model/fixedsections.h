#pragma once

#include <QString>

// The 34 fixed sections of the targeted questioning, each with its rubric
// group. A section's title is its name, ":" and its group.
namespace FixedSections {
constexpr int Count = 34;
QString Name(int i);
QString Group(int i);
QString Title(int i);
// The section whose name is name exactly, or -1.
int IndexOfName(const QString &name);
} // namespace FixedSections

// The position of a title (name, ":", group) among the fixed sections, 0 to
// 33, or -1 (the last match wins).
int FixedSectionIndex(const QString &title);
