#pragma once

struct StandardThemeData;
class QWidget;

// The standard theme of the appearance in effect at `place`: the installed
// one, or its counterpart where a subtree forces the other appearance.
StandardThemeData standardThemeAt(const QWidget *place);
