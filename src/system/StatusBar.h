#pragma once

#include "support/Interface.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace velmora {

struct StatusImage {
    /// Its device pixel ratio gives its size in points.
    QImage image;
    /// The menu bar tints a template image to suit its own appearance.
    bool isTemplate = true;
    QString accessibilityDescription;
};

/// A square item in the menu bar.
class StatusItem : public Interface {
public:
    virtual void setImage(const StatusImage& image) = 0;
    /// Plain text.
    virtual void setToolTip(const QString& text) = 0;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    /// Shows the item as pressed, for as long as its menu is open.
    virtual void setHighlighted(bool highlighted) = 0;
    /// Where the item is in Qt's screen coordinates, so that a menu can open under it.
    virtual QRect frame() const = 0;
};

/// The status area of the menu bar. Main thread.
class StatusBar : public Interface {
public:
    /// The system remembers the item's place under `autosaveName`.
    virtual std::unique_ptr<StatusItem> makeStatusItem(const QString& autosaveName,
                                                       std::function<void()> onClick) = 0;
};

} // namespace velmora
