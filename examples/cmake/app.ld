/* The application from 0x2000 up to the check value at the ROM's end. */
ENTRY(app_start)
MEMORY { app (rx) : ORIGIN = 0x2000, LENGTH = 0xDFFC }
SECTIONS
{
    .text : { KEEP(*(.text.start)) *(.text .text.*) *(.rodata .rodata.*) } > app
    /DISCARD/ : { *(.note*) *(.eh_frame*) *(.comment) }
}
serial_data = 0x20000;
