#include "vcl/collation.h"

#include <memory>
#include <mutex>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include "win/strings.h"

namespace vcl {
namespace {

struct CollatorDeleter {
    void operator()(UCollator* c) const { ucol_close(c); }
};

UCollator* Make(UColAttributeValue strength)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("pl_PL", &status);
    if (U_FAILURE(status))
        return nullptr;
    ucol_setStrength(c, strength);
    return c;
}

// ICU collators are not safe for concurrent use; each thread keeps its own.
UCollator* Collator(bool ignoreCase)
{
    thread_local std::unique_ptr<UCollator, CollatorDeleter> folded(Make(UCOL_SECONDARY));
    thread_local std::unique_ptr<UCollator, CollatorDeleter> exact(Make(UCOL_TERTIARY));
    return ignoreCase ? folded.get() : exact.get();
}

}  // namespace

int CollateCompare(const std::string& a, const std::string& b, bool ignoreCase)
{
    UCollator* c = Collator(ignoreCase);
    if (!c)
        return a < b ? -1 : a > b ? 1 : 0;
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(c, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                          static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status))
        return a < b ? -1 : a > b ? 1 : 0;
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace vcl
