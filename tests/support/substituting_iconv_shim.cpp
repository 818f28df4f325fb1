// Loaded into bricks with LD_PRELOAD: iconv as FreeBSD's, NetBSD's, macOS's
// and musl's behave, where glibc's fails with EILSEQ: a character the target
// set lacks becomes one '?', and the call counts it as an irreversible
// conversion and goes on. The input is taken to be CP949, whose characters
// are a lead byte of 0x81 or more and its trail, or one byte.
#include <dlfcn.h>
#include <iconv.h>

#include <cerrno>

namespace {

using Iconv = size_t (*)(iconv_t, char **, size_t *, char **, size_t *);

}  // namespace

// The C library declares it with parameter names of its own.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" size_t iconv(iconv_t conversion, char **in, size_t *inLeft, char **out, size_t *outLeft)
{
    static const auto system = reinterpret_cast<Iconv>(dlsym(RTLD_NEXT, "iconv"));
    size_t substituted = 0;
    for (;;) {
        size_t result = system(conversion, in, inLeft, out, outLeft);
        if (result != (size_t)-1) return result + substituted;
        if (errno != EILSEQ || !in || !*in || *outLeft == 0) return result;
        size_t character = (unsigned char)**in >= 0x81 && *inLeft >= 2 ? 2 : 1;
        *(*out)++ = '?';
        (*outLeft)--;
        *in += character;
        *inLeft -= character;
        substituted++;
    }
}
