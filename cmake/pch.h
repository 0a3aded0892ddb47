// Headers that nearly every unit of the widget layers includes; precompiled
// once per target.
#pragma once
#include "pch_core.h"
#ifdef __cplusplus
#include <QtWidgets/QWidget>
#endif
