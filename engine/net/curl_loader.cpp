// libcurl, loaded the first time the program uses it. Linked directly, libcurl brings some thirty
// libraries (TLS, Kerberos, LDAP, SSH, ...) into every process at start, and a run without ads
// never sends a request: loading and relocating them was most of a headless start. The functions
// the HTTP client and the address checks call are defined here and hand each call to the real
// one, looked up once; without libcurl each answers as libcurl does when it cannot start.
//
// The names are written in parentheses so that curl.h's type-checking macros of the same names
// leave the definitions alone.

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>
#include <string>

#include "engine/core/log.hpp"

namespace {

struct CurlFunctions {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_url_get) urlGet = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_url_strerror) urlStrerror = nullptr;
    decltype(&curl_free) free = nullptr;
    bool loaded = false;
};

template <typename F>
bool lookUp(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

CurlFunctions load() {
    CurlFunctions f;
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        engine::Log::error(std::string("HttpClient: libcurl cannot be loaded (") +
                           (why ? why : "?") + "); every request will fail");
        return f;
    }
    f.loaded =
        lookUp(library, f.globalInit, "curl_global_init") &&
        lookUp(library, f.easyInit, "curl_easy_init") &&
        lookUp(library, f.easyCleanup, "curl_easy_cleanup") &&
        lookUp(library, f.easySetopt, "curl_easy_setopt") &&
        lookUp(library, f.easyGetinfo, "curl_easy_getinfo") &&
        lookUp(library, f.easyStrerror, "curl_easy_strerror") &&
        lookUp(library, f.multiInit, "curl_multi_init") &&
        lookUp(library, f.multiCleanup, "curl_multi_cleanup") &&
        lookUp(library, f.multiAddHandle, "curl_multi_add_handle") &&
        lookUp(library, f.multiRemoveHandle, "curl_multi_remove_handle") &&
        lookUp(library, f.multiPerform, "curl_multi_perform") &&
        lookUp(library, f.multiPoll, "curl_multi_poll") &&
        lookUp(library, f.multiWakeup, "curl_multi_wakeup") &&
        lookUp(library, f.multiInfoRead, "curl_multi_info_read") &&
        lookUp(library, f.url, "curl_url") && lookUp(library, f.urlCleanup, "curl_url_cleanup") &&
        lookUp(library, f.urlGet, "curl_url_get") && lookUp(library, f.urlSet, "curl_url_set") &&
        lookUp(library, f.urlStrerror, "curl_url_strerror") && lookUp(library, f.free, "curl_free");
    if (!f.loaded)
        engine::Log::error(
            "HttpClient: this libcurl lacks a function the client needs; every "
            "request will fail");
    return f;
}

// Loaded on first use, by whichever thread comes first (a static's initialisation is
// thread-safe); never unloaded.
const CurlFunctions& curl() {
    static const CurlFunctions functions = load();
    return functions;
}

}  // namespace

CURLcode(curl_global_init)(long flags) {
    return curl().loaded ? curl().globalInit(flags) : CURLE_FAILED_INIT;
}

CURL*(curl_easy_init)(void) {
    return curl().loaded ? curl().easyInit() : nullptr;
}

void(curl_easy_cleanup)(CURL* handle) {
    if (curl().loaded) curl().easyCleanup(handle);
}

// Every option takes one argument, of the type its number's range names (as in curl.h): a
// long, an object or function pointer, or a curl_off_t.
CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...) {
    if (!curl().loaded) return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = curl().easySetopt(handle, option, va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_OFF_T) {
        result = curl().easySetopt(handle, option, va_arg(arguments, void*));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = curl().easySetopt(handle, option, va_arg(arguments, curl_off_t));
    } else {
        result = curl().easySetopt(handle, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return result;
}

// Every piece of information is written through the one pointer that follows.
CURLcode(curl_easy_getinfo)(CURL* handle, CURLINFO info, ...) {
    if (!curl().loaded) return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    CURLcode result = curl().easyGetinfo(handle, info, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

const char*(curl_easy_strerror)(CURLcode code) {
    return curl().loaded ? curl().easyStrerror(code) : "libcurl is not available";
}

CURLM*(curl_multi_init)(void) {
    return curl().loaded ? curl().multiInit() : nullptr;
}

CURLMcode(curl_multi_cleanup)(CURLM* multi) {
    return curl().loaded ? curl().multiCleanup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMcode(curl_multi_add_handle)(CURLM* multi, CURL* handle) {
    return curl().loaded ? curl().multiAddHandle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode(curl_multi_remove_handle)(CURLM* multi, CURL* handle) {
    return curl().loaded ? curl().multiRemoveHandle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode(curl_multi_perform)(CURLM* multi, int* running) {
    return curl().loaded ? curl().multiPerform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode(curl_multi_poll)(CURLM* multi, struct curl_waitfd extra[], unsigned int count,
                           int timeoutMs, int* ready) {
    return curl().loaded ? curl().multiPoll(multi, extra, count, timeoutMs, ready)
                         : CURLM_INTERNAL_ERROR;
}

CURLMcode(curl_multi_wakeup)(CURLM* multi) {
    return curl().loaded ? curl().multiWakeup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMsg*(curl_multi_info_read)(CURLM* multi, int* left) {
    return curl().loaded ? curl().multiInfoRead(multi, left) : nullptr;
}

CURLU*(curl_url)(void) {
    return curl().loaded ? curl().url() : nullptr;
}

void(curl_url_cleanup)(CURLU* url) {
    if (curl().loaded) curl().urlCleanup(url);
}

CURLUcode(curl_url_get)(CURLU* url, CURLUPart part, char** text, unsigned int flags) {
    return curl().loaded ? curl().urlGet(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode(curl_url_set)(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
    return curl().loaded ? curl().urlSet(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

const char*(curl_url_strerror)(CURLUcode code) {
    return curl().loaded ? curl().urlStrerror(code) : "libcurl is not available";
}

void(curl_free)(void* pointer) {
    if (curl().loaded) curl().free(pointer);
}
