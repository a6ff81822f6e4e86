/*
 * Asks for the family at light weight and drops to regular when the face found is lighter than
 * light.
 */
#include "display/views/LightFont.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace vm {

QFont lightFont(const QString& family) {
    QFont font(family);
    font.setWeight(QFont::Light);
    const QFontInfo found(font);
    if (QFontDatabase::weight(found.family(), found.styleName()) < QFont::Light) {
        font.setWeight(QFont::Normal);
    }
    return font;
}

}  // namespace vm
