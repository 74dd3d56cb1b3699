// Image files as the image document reads their markers: a JPEG's facts and whether it is cut
// short, and the EXIF orientation of a JPEG or a PNG.
#include "fuzz_bytes.h"
#include "pdf_creation/exif_orientation.h"
#include "pdf_creation/jpeg_info.h"

using namespace quirevo;

namespace {

bool sameInfo(const JpegInfo& a, const JpegInfo& b) {
    return a.width == b.width && a.height == b.height && a.components == b.components &&
           a.orientation == b.orientation && a.adobe == b.adobe && a.length == b.length;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const bool startsAsJpeg = bytes.startsWith("\xFF\xD8");
    const std::optional<JpegInfo> info = readJpegInfo(bytes);
    const bool broken = isBrokenJpeg(bytes);
    if (!startsAsJpeg && (info || broken)) {
        fuzz::fail("a file that does not start as a JPEG was taken for one");
    }
    if (info) {
        if (broken) {
            fuzz::fail("a JPEG to carry as it is was also found broken");
        }
        if (info->width < 1 || info->height < 1 ||
            (info->components != 1 && info->components != 3 && info->components != 4) || info->orientation < 1 ||
            info->orientation > 8) {
            fuzz::fail("facts of a JPEG out of their range");
        }
        if (info->length < 4 || info->length > bytes.size() ||
            !QByteArrayView(bytes).first(info->length).endsWith("\xFF\xD9")) {
            fuzz::fail("the JPEG's length does not end at its end marker");
        }
        // Only the bytes up to the end marker count; one byte fewer and the image is cut short.
        const std::optional<JpegInfo> image = readJpegInfo(QByteArrayView(bytes).first(info->length));
        if (!image || !sameInfo(*image, *info)) {
            fuzz::fail("the bytes behind the end marker changed what the JPEG is");
        }
        const QByteArrayView cut = QByteArrayView(bytes).first(info->length - 1);
        if (readJpegInfo(cut) || !isBrokenJpeg(cut)) {
            fuzz::fail("a JPEG without its end marker was not found broken");
        }
    }
    for (const int orientation : {exifOrientation(bytes), pngExifOrientation(bytes)}) {
        if (orientation < 1 || orientation > 8) {
            fuzz::fail("an EXIF orientation out of its range");
        }
    }
    return 0;
}
