#include "model/UIString.h"

#include <QApplication>
#include <QLocale>

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The tests read the texts of the bundle that the build laid out.
    velmora::useTextsFrom(VELMORA_BUNDLE "/Contents/Resources");
    return RUN_ALL_TESTS();
}
