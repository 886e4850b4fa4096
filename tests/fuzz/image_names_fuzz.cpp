// File names of saved and exported images: whatever bytes a name holds
// (the image library's "%" expansions, bytes that are not UTF-8, names that
// read as options or commands), a success writes exactly the file named and
// nothing beside it, a saved image reads back under the same name, and a
// failure leaves nothing.
#include <morvel/core.h>
#include <morvel/disp/image_export.h>
#include <morvel/disp/images.h>
#include <morvel/disp/pipeline.h>
#include <morvel/disp/views.h>

#include "fuzz_support.h"

#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kExtensions[] = {".png", ".jpg", ".bmp", ".tif", ".gif", ".ppm", ".PNG", ".jpeg", ""};
constexpr int kExtensionCount = int(sizeof kExtensions / sizeof kExtensions[0]);
constexpr int kSide = 8;  // pixels of every image written

const std::string& folder()
{
    static const std::string path = [] {
        const std::string p = morvel::fuzz::scratchFolder() + "/names";
        mkdir(p.c_str(), 0755);
        return p;
    }();
    return path;
}

std::set<std::string> files()
{
    std::set<std::string> names;
    if (DIR* d = opendir(folder().c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

void removeAll(const std::set<std::string>& names)
{
    for (const std::string& n : names)
        unlink((folder() + "/" + n).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    morvel::fuzz::startLibraryInView(64, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    morvel::fuzz::Input in(data, size);
    morvel::fuzz::quietLog();
    const uint8_t road = in.byte();
    const uint8_t extension = in.byte();
    std::string name = in.text(80);
    // The name stays a file of the folder: no separator of its own.
    for (char& c : name)
        if (c == '/')
            c = '_';
    name += kExtensions[extension % kExtensionCount];
    const std::string path = folder() + "/" + name;
    removeAll(files());

    int answer = 1;
    if (road % 16 < 12) {
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4, 0x80);
        answer = diImageSave(path.c_str(), kSide, kSide, pixels.data());
    } else {
        TsImgExport record{};
        if (path.size() >= sizeof record.fileName)
            return 0;
        TqStrCpy(record.fileName, path.c_str(), sizeof record.fileName);
        // Mostly the BMP written directly; now and then through the
        // converter, which costs a process.
        record.type = road % 16 == 15 ? kImgPng : kImgBmp;
        record.colorMode = road % 16 == 14 ? kImgGrey : kImgColor;
        record.width = record.height = kSide;
        record.quality = 80;
        answer = TqImgExport(&record);
    }
    FUZZ_CHECK(answer == 0 || answer == 1);
    const std::set<std::string> after = files();
    if (answer == 0) {
        FUZZ_CHECK(after == std::set<std::string>{name});
        // The same name reads back the same file, where it names a format.
        int w = 0, h = 0;
        if (road % 16 < 12)
            FUZZ_CHECK(diImageSize(path.c_str(), &w, &h) == 0 && w == kSide && h == kSide);
    } else
        FUZZ_CHECK(after.empty());
    removeAll(after);
    morvel::fuzz::quietLog();
    morvel::fuzz::checkHostContext();
    return 0;
}
