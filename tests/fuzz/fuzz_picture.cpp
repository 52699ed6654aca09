// Picture files of the response screen (BMP, GIF, JPEG): the completeness
// check and the decoding, the input tried as each type; a loaded picture
// goes through the operations of the response screen.
#include <QByteArray>

#include "FuzzSupport.h"
#include "platform/ui/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const char* const names[] = {"picture.bmp", "picture.gif", "picture.jpg"};
    for (int type = pv::PictureBmp; type <= pv::PictureJpeg; ++type) {
        (void)pv::Picture::isComplete(bytes, type);
        const std::string file = env.workFile(names[type - 1]);
        pvfuzz::writeFile(file, data, size);
        pv::Picture picture;
        std::string error;
        if (!picture.load(file, type, &error)) continue;
        pvfuzz::check(!picture.isNull(), "a loaded picture has pixels");
        // Pictures are drawn at button size.
        if (picture.width() > 4096 || picture.height() > 4096) continue;
        const pv::Picture small = picture.scaledTo(64, 48, 1);
        (void)small.eroded();
        (void)pv::Picture::combinedAnd(small, picture);
        (void)small.keyedImage(qRgb(255, 0, 255));
    }
    return 0;
}
