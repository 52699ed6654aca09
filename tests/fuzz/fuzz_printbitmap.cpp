// The frame pictures of printed pages: any file reads without harm, and a
// picture that reads has all its rows and every pixel can be asked for.
#include "FuzzSupport.h"
#include "results/PrintBitmapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pvfuzz::Environment& env = pvfuzz::Environment::get();
    env.beginInput();
    const std::string file = env.workFile("ovelk_header.bmp");
    pvfuzz::writeFile(file, data, size);
    const auto pic = pv::ReadPrintBitmap(file);
    if (!pic) return 0;
    const int h = pic->height < 0 ? -pic->height : pic->height;
    pvfuzz::check(pic->rows.size() == std::size_t(pic->stride()) * std::size_t(h), "every row is read");
    pvfuzz::check(pic->rows.size() <= size, "no more rows than the file holds");
    unsigned sum = 0;
    for (int y = 0; y < h; y += 1 + h / 16)
        for (int x = 0; x < pic->width; x += 1 + pic->width / 16) sum += pic->pixel(x, y);
    (void)sum;
    return 0;
}
