/* Tiny-model DOS image: one segment, linked at 100h behind the program
   segment prefix, written as a flat binary (the bytes from 100h on, as a .COM
   program holds them).  .bss and the stack follow the image in memory but
   not in the file; the start code zeroes them.  __memory_end is what the
   program needs from the PSP on; it must stay within the 64 KB segment.

   The stack size can be set with --defsym=__stack_size=N. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata .rodata.*)
  }
  .data : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
  }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __stack_bottom = .;
    . += DEFINED(__stack_size) ? __stack_size : 0x2000;
    __stack_top = .;
    __bss_end = .;
  }
  __memory_end = .;
  ASSERT(__memory_end <= 0xFFF0, "the program does not fit in its 64 KB segment")

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*) *(.dtors)
  }
}
