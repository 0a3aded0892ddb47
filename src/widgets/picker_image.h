#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Where a picture is picked from. Only the album exists on the desktop.
enum class ImagePickerType { Album };

// Asks the user for one picture and copies it into the private temporary
// folder, so that later steps (compression, upload, deletion) only ever
// touch a file this run made. The copy's path, or none when nothing was
// picked or the copy failed (logged). Pictures are not cropped.
QCoro::Task<std::optional<QString>> pickerImage(ImagePickerType type = ImagePickerType::Album);

// The same with a reset entry: a short choice between the album and "重置"
// comes first; "重置" runs `onResetCallback` and completes with none.
QCoro::Task<std::optional<QString>> pickerImage(QWidget *context, std::function<void()> onResetCallback,
                                                ImagePickerType type = ImagePickerType::Album);
