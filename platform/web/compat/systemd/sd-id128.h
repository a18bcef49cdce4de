// systemd's 128-bit ids for the browser build, which has no machine to read an id from: every
// call fails as systemd's do on a machine without /etc/machine-id. The page gives the game a
// device id of its own instead (platform/web/page_storage.hpp).
#pragma once

#include <errno.h>
#include <stdint.h>
#include <stdio.h>

#define SD_ID128_STRING_MAX 33

typedef union sd_id128 {
    uint8_t bytes[16];
    uint64_t qwords[2];
} sd_id128_t;

static inline int sd_id128_from_string(const char* text, sd_id128_t* id) {
    for (int i = 0; i < 16; ++i) {
        unsigned byte = 0;
        if (!text[2 * i] || !text[2 * i + 1] || sscanf(text + 2 * i, "%2x", &byte) != 1)
            return -EINVAL;
        id->bytes[i] = (uint8_t)byte;
    }
    return text[32] ? -EINVAL : 0;
}

static inline int sd_id128_get_machine_app_specific(sd_id128_t app, sd_id128_t* id) {
    (void)app;
    (void)id;
    return -ENOMEDIUM;
}

static inline char* sd_id128_to_string(sd_id128_t id, char text[SD_ID128_STRING_MAX]) {
    for (int i = 0; i < 16; ++i) snprintf(text + 2 * i, 3, "%02x", id.bytes[i]);
    return text;
}
