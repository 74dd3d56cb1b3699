#include <QAbstractButton>
#include <QImage>
#include <QMainWindow>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <cstring>

#include <gtest/gtest.h>

#include "case_name.h"
#include "eventually.h"
#include "platform/desktop/camera_qr_scanner.h"
#include "platform/desktop/camera_qr_scanner_loader.h"
#include "platform/desktop/qr_frame_decoder.h"
#include "platform/desktop/qr_scan_dialog.h"
#include "run_task.h"

namespace quirevo {
namespace {

using test::PrintTo;

using namespace Qt::StringLiterals;

// A real QR code of `text`, drawn by the qrencode tool; a null image when the tool is missing.
QImage qrImage(const QString& text) {
    const QString qrencode = QStandardPaths::findExecutable(u"qrencode"_s);
    // Deletes the folder and code.png when the function returns; the image has been loaded into
    // memory by then.
    QTemporaryDir dir;
    if (qrencode.isEmpty() || !dir.isValid()) {
        return {};
    }
    const QString file = dir.filePath(u"code.png"_s);
    // Blocks until the tool exits. A tool that can't start or crashes gives a negative number, so
    // comparing with 0 covers those failures too.
    if (QProcess::execute(qrencode, {u"-s"_s, u"8"_s, u"-o"_s, file, text}) != 0) {
        return {};
    }
    // An even size, as the camera's YUV frames have.
    return QImage(file).scaled(400, 400);
}

// Goes row by row because the two buffers may pad their rows differently: row y starts at y *
// stride in each, and rowBytes of it are picture data. A grey row of 400 pixels has 400 bytes even
// if the frame's stride is longer. Neither stride may be smaller than rowBytes.
void copyRows(uchar* to, int toStride, const uchar* from, int fromStride, int rowBytes, int rows) {
    for (int y = 0; y < rows; ++y) {
        std::memcpy(to + y * toStride, from + y * fromStride, static_cast<std::size_t>(rowBytes));
    }
}

// The frame a camera would deliver for `image`, in one of the pixel layouts cameras use.
QVideoFrame frameOf(const QImage& image, QVideoFrameFormat::PixelFormat format) {
    QVideoFrame frame(QVideoFrameFormat(image.size(), format));
    // Plane pointers and strides are valid only while the frame is mapped, so the copying lies
    // between map and unmap. If mapping fails, the caller gets an empty frame, and a test that
    // expects a code fails instead of crashing.
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    if (format == QVideoFrameFormat::Format_NV12) {
        // NV12 keeps brightness in plane 0, one byte per pixel, and paired chroma samples in plane
        // 1 with half as many rows. A 400 x 400 image fills 400 grey rows and then 200 chroma
        // rows; the halving relies on an even height.
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        copyRows(frame.bits(0), frame.bytesPerLine(0), grey.constBits(), static_cast<int>(grey.bytesPerLine()),
                 grey.width(), grey.height());
        // No colour: every chroma sample sits in the middle.
        std::memset(frame.bits(1), 128, static_cast<std::size_t>(frame.bytesPerLine(1) * grey.height() / 2));
    } else {
        // ARGB32 pixels are 32-bit words, which little-endian machines store as blue, green, red,
        // alpha: the byte order of BGRA8888. Other formats would land here too, so a new layout
        // needs its own branch.
        const QImage bgra = image.convertToFormat(QImage::Format_ARGB32);
        copyRows(frame.bits(0), frame.bytesPerLine(0), bgra.constBits(), static_cast<int>(bgra.bytesPerLine()),
                 bgra.width() * 4, bgra.height());
    }
    frame.unmap();
    return frame;
}

struct FrameCase {
    const char* name;
    QVideoFrameFormat::PixelFormat format;
};

class QrFrameDecoding : public ::testing::TestWithParam<FrameCase> {};

TEST_P(QrFrameDecoding, ReadsTheCodeOfACameraFrameAndNothingFromABlankOne) {
    const QImage code = qrImage(u"44332"_s);
    if (code.isNull()) {
        GTEST_SKIP() << "qrencode is not installed";
    }
    // Same size and layout as the code's frame, so the missing pattern is the only difference.
    QImage blank(code.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);

    // One decoder reads both frames, the code first, so a text left over from the first call would
    // show in the second.
    const QrFrameDecoder decoder;
    EXPECT_EQ(decoder.decode(frameOf(code, GetParam().format)), u"44332"_s);
    EXPECT_EQ(decoder.decode(frameOf(blank, GetParam().format)), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, QrFrameDecoding,
                         ::testing::Values(FrameCase{"Bgra", QVideoFrameFormat::Format_BGRA8888},
                                           FrameCase{"Nv12", QVideoFrameFormat::Format_NV12}),
                         test::CaseName());

TEST(QrFrameDecoder, AnEmptyFrameGivesNothing) {
    EXPECT_EQ(QrFrameDecoder().decode(QVideoFrame()), std::nullopt);
}

class QrScanDialogTest : public ::testing::Test {
protected:
    // Fatal assertions can't be used in a constructor, so a failed wait is recorded and the test
    // body still runs.
    QrScanDialogTest() {
        window.resize(640, 480);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        dialog->open();
        EXPECT_TRUE(test::eventually([&] { return dialog->isVisible(); }));
    }

    // Must stay above dialog, whose initializer takes the window's address.
    QMainWindow window;
    QrScanDialog* dialog = new QrScanDialog(&window);
};

TEST_F(QrScanDialogTest, TheFirstCodeReadEndsTheScan) {
    const QImage code = qrImage(u"44332"_s);
    if (code.isNull()) {
        GTEST_SKIP() << "qrencode is not installed";
    }
    QImage blank(code.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    dialog->offerFrame(frameOf(blank, QVideoFrameFormat::Format_BGRA8888));
    // Gives pending events a turn, so a dialog that wrongly ends on a blank frame has the chance
    // to do so before the check.
    QTest::qWait(0);
    EXPECT_TRUE(dialog->isVisible()) << "a frame without a code goes on scanning";

    dialog->offerFrame(frameOf(code, QVideoFrameFormat::Format_NV12));
    ASSERT_TRUE(test::eventually([&] { return dialog->isFinished(); }));
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(std::holds_alternative<QrScanText>(dialog->outcome()));
    EXPECT_EQ(std::get<QrScanText>(dialog->outcome()).text, u"44332"_s);
}

struct CancelCase {
    const char* name;
    bool byButton; // otherwise by Escape
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class QrScanDialogCancel : public QrScanDialogTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(QrScanDialogCancel, ReportsAnInvalidEnvelopeAndIgnoresLaterFrames) {
    if (GetParam().byButton) {
        auto* cancel = dialog->findChild<QAbstractButton*>(u"qrScanCancel"_s);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->accessibleName(), u"Abbrechen"_s);
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else {
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    // Read without waiting: both ways to cancel have to finish the dialog while the simulated
    // input is handled.
    ASSERT_TRUE(dialog->isFinished());
    const QImage code = qrImage(u"44332"_s);
    // A readable code after the cancel must not replace the outcome. Without the drawing tool this
    // step is dropped, and the cancel is still checked.
    if (!code.isNull()) {
        dialog->offerFrame(frameOf(code, QVideoFrameFormat::Format_BGRA8888));
        QTest::qWait(0);
    }
    ASSERT_TRUE(std::holds_alternative<QrScanFormatError>(dialog->outcome()));
    EXPECT_EQ(std::get<QrScanFormatError>(dialog->outcome()).message, u"Invalid envelope"_s);
}

INSTANTIATE_TEST_SUITE_P(Cases, QrScanDialogCancel,
                         ::testing::Values(CancelCase{"Escape", false}, CancelCase{"CancelButton", true}),
                         test::CaseName());

TEST_F(QrScanDialogTest, ACameraFailureEndsTheScanWithIt) {
    dialog->fail(QrScanPlatformError{u"PERMISSION_NOT_GRANTED"_s, u"busy"_s, std::nullopt});
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(std::holds_alternative<QrScanPlatformError>(dialog->outcome()));
    EXPECT_EQ(std::get<QrScanPlatformError>(dialog->outcome()).code, u"PERMISSION_NOT_GRANTED"_s);
}

TEST(CameraQrScanner, WithoutACameraSaysSoAndOpensNothing) {
    QMainWindow window;
    CameraQrScanner scanner(window, [] { return QList<QCameraDevice>{}; });
    const QrScanResult result = test::runTask(scanner.scan());
    ASSERT_TRUE(std::holds_alternative<QrScanNoCamera>(result)) << "no permission was refused";
    EXPECT_EQ(std::get<QrScanNoCamera>(result).reason, u"no camera found"_s);
    EXPECT_EQ(window.findChild<QrScanDialog*>(), nullptr);
}

// The program's scanner: the module of the build, loaded with the first scan. Without a camera
// it answers as the camera scanner does, which shows that the scan went through the module.
TEST(CameraQrScannerLoader, ScansThroughTheModuleLoadedWithTheFirstScan) {
    if (!QMediaDevices::videoInputs().isEmpty()) {
        GTEST_SKIP() << "a camera is attached";
    }
    QMainWindow window;
    CameraQrScannerLoader scanner(window);
    for (int scan = 0; scan < 2; ++scan) {
        const QrScanResult result = test::runTask(scanner.scan());
        ASSERT_TRUE(std::holds_alternative<QrScanNoCamera>(result));
        EXPECT_EQ(std::get<QrScanNoCamera>(result).reason, u"no camera found"_s);
    }
}

} // namespace
} // namespace quirevo
