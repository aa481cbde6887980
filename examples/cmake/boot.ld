/* The boot loader at the bottom of the 64 KiB ROM, in its first 4 KiB. */
ENTRY(boot_start)
MEMORY { boot (rx) : ORIGIN = 0x0000, LENGTH = 4K }
SECTIONS
{
    .text : { KEEP(*(.text.start)) *(.text .text.*) *(.rodata .rodata.*) } > boot
    /DISCARD/ : { *(.note*) *(.eh_frame*) *(.comment) }
}
rom_base = 0x0000;
rom_check = 0xFFFC;  /* where the build puts the CRC-32 */
app_entry = 0x2000;
