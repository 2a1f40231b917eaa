/*
 * Loads the sound library at the first use of any entry and hands out its player, microphone and
 * input check. The library is found through the file of this library, resolved once, and the
 * result, success or failure, is cached for every later call. Each entry returns null or false
 * when loading failed.
 */
#include "MediaLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include "LogCategory.h"

#include <dlfcn.h>

HALVENOR_LOG_CATEGORY(lcMedia, "halvenor.platform.media")

namespace {

struct Entries
{
    AudioPlayer *(*player)(QObject *) = nullptr;
    PcmSource *(*microphone)() = nullptr;
    bool (*inputPresent)() = nullptr;
};

// Loaded once, by its full path beside this library (the build's folder, or the install's),
// and kept: a search by name would go by the loading library's paths, which are Qt's.
const Entries &entries()
{
    // A function-local static is initialised once, even with calls from several threads; a failed
    // load is not retried.
    static const Entries loaded = [] {
        Entries e;
        Dl_info self{};
        // dladdr on a function of this library gives the path of the file it was loaded from.
        if (!dladdr(reinterpret_cast<void *>(&MediaLibrary::inputPresent), &self) || !self.dli_fname) {
            qCWarning(lcMedia) << "cannot tell where the platform library is";
            return e;
        }
        QLibrary library(QFileInfo(QFile::decodeName(self.dli_fname)).absolutePath()
                         + QStringLiteral("/libplatform_media.so"));
        if (!library.load()) {
            qCWarning(lcMedia) << "no sound:" << library.errorString();
            return e;
        }
        auto player = reinterpret_cast<decltype(e.player)>(library.resolve("halvenor_media_player"));
        auto microphone = reinterpret_cast<decltype(e.microphone)>(library.resolve("halvenor_media_microphone"));
        auto inputPresent = reinterpret_cast<decltype(e.inputPresent)>(library.resolve("halvenor_media_input_present"));
        // All three entries or none: with one missing, every entry stays null.
        if (!player || !microphone || !inputPresent) {
            qCWarning(lcMedia) << "the media library lacks its entries";
            return e;
        }
        e = {player, microphone, inputPresent};
        return e;
    }();
    return loaded;
}

} // namespace

namespace MediaLibrary {

AudioPlayer *player(QObject *parent)
{
    const Entries &e = entries();
    // Without the library no player is made and the caller gets null.
    return e.player ? e.player(parent) : nullptr;
}

std::unique_ptr<PcmSource> microphone()
{
    const Entries &e = entries();
    return std::unique_ptr<PcmSource>(e.microphone ? e.microphone() : nullptr);
}

bool inputPresent()
{
    const Entries &e = entries();
    return e.inputPresent && e.inputPresent();
}

} // namespace MediaLibrary
