#pragma once
// The light face the panadapter's and the waterfall's texts are drawn in. Where the desktop has
// no light face of the family, the nearest lighter one it finds (an extra-light or thin face)
// draws strokes too faint to read over the displays' dark backgrounds: the regular weight is taken
// then.
#include <QFont>
#include <QString>

namespace vm {

QFont lightFont(const QString& family);

}  // namespace vm
