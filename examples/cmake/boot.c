/* The boot loader: starts the application only when the chip's CRC-32,
   which the build stores in the last four bytes, matches the chip. */
#include <stdint.h>

/* Placed by boot.ld: the chip, its check value, the application's entry. */
extern const volatile uint8_t rom_base[];
extern const volatile uint8_t rom_check[4];
extern void app_entry(void);

static uint32_t crc32_of(const volatile uint8_t *bytes, uint32_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < size; i++) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xEDB88320u & -(crc & 1u));
    }
    return ~crc;
}

__attribute__((noreturn, section(".text.start"))) void boot_start(void)
{
    uint32_t stored = rom_check[0] | (uint32_t)rom_check[1] << 8 | (uint32_t)rom_check[2] << 16
                      | (uint32_t)rom_check[3] << 24;
    if (crc32_of(rom_base, (uint32_t)(rom_check - rom_base)) == stored)
        app_entry();
    for (;;) {
    }
}
