/* The application: its greeting out of the serial port, again and again. */
#include <stdint.h>

extern volatile uint8_t serial_data; /* placed by app.ld */

static const char greeting[] = "romkit example application 1.0\r\n";

__attribute__((noreturn, section(".text.start"))) void app_start(void)
{
    for (;;)
        for (const char *c = greeting; *c; c++)
            serial_data = (uint8_t)*c;
}
