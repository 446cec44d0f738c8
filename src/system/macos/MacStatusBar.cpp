#include "system/macos/MacStatusBar.h"

#include "system/macos/AutoreleasePool.h"
#include "system/macos/CFRef.h"
#include "system/macos/CallbackTarget.h"
#include "system/macos/FoundationObjects.h"
#include "system/macos/ScreenSpace.h"
#include "system/macos/api/AppKit.h"
#include "system/macos/api/CoreGraphics.h"

#include <QBuffer>
#include <QByteArray>

#include <utility>

namespace velmora::macos {
namespace {

id systemStatusBar() {
    return send<id()>(classNamed("NSStatusBar"), "systemStatusBar");
}

/// The image as PNG data: AppKit reads it at its pixel size, which `setSize:` then gives in points.
ObjcRef imageOf(const StatusImage& status) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    status.image.save(&buffer, "PNG");
    const auto data = CFRef<CFDataRef>::adopt(CFDataCreate(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(png.constData()), png.size()));
    ObjcRef image = ObjcRef::adopt(send<id(id)>(send<id()>(classNamed("NSImage"), "alloc"),
                                                "initWithData:", bridged(data.get())));
    const double ratio = status.image.devicePixelRatio();
    send<void(CGSize)>(image.get(), "setSize:",
                       CGSize{status.image.width() / ratio, status.image.height() / ratio});
    send<void(BOOL)>(image.get(), "setTemplate:", BOOL(status.isTemplate));
    send<void(id)>(image.get(),
                   "setAccessibilityDescription:", nsString(status.accessibilityDescription).get());
    return image;
}

class MacStatusItem : public StatusItem {
public:
    MacStatusItem(const QString& autosaveName, std::function<void()> onClick)
        : target_([onClick = std::move(onClick)](id /*sender*/) {
              if (onClick) {
                  onClick();
              }
          }) {
        const AutoreleasePool pool;
        item_ = ObjcRef::retain(
            send<id(double)>(systemStatusBar(), "statusItemWithLength:", squareStatusItemLength));
        send<void(id)>(item_.get(), "setAutosaveName:", nsString(autosaveName).get());
        const id button = this->button();
        send<void(id)>(button, "setTarget:", target_.get());
        send<void(SEL)>(button, "setAction:", CallbackTarget::action());
        send<long(unsigned long long)>(
            button, "sendActionOn:", NSEventMaskLeftMouseDown | NSEventMaskRightMouseDown);
    }

    ~MacStatusItem() override {
        const AutoreleasePool pool;
        send<void(id)>(button(), "setTarget:", nullptr);
        send<void(id)>(systemStatusBar(), "removeStatusItem:", item_.get());
    }

    void setImage(const StatusImage& image) override {
        const AutoreleasePool pool;
        send<void(id)>(button(), "setImage:", imageOf(image).get());
    }

    void setToolTip(const QString& text) override {
        const AutoreleasePool pool;
        send<void(id)>(button(), "setToolTip:", nsString(text).get());
    }

    bool isVisible() const override { return send<BOOL()>(item_.get(), "isVisible"); }

    void setVisible(bool visible) override {
        send<void(BOOL)>(item_.get(), "setVisible:", BOOL(visible));
    }

    void setHighlighted(bool highlighted) override {
        send<void(BOOL)>(button(), "highlight:", BOOL(highlighted));
    }

    QRect frame() const override {
        const AutoreleasePool pool;
        const id window = send<id()>(button(), "window");
        const CGRect frame = send<CGRect()>(window, "frame");
        return toQRect(fromScreenCoordinates(frame, menuBarScreenHeight()));
    }

private:
    /// The item's own button, which draws it and takes its clicks.
    id button() const { return send<id()>(item_.get(), "button"); }

    CallbackTarget target_;
    ObjcRef item_;
};

} // namespace

std::unique_ptr<StatusItem> MacStatusBar::makeStatusItem(const QString& autosaveName,
                                                         std::function<void()> onClick) {
    return std::make_unique<MacStatusItem>(autosaveName, std::move(onClick));
}

} // namespace velmora::macos
