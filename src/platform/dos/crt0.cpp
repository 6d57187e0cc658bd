// Start-up code of MIRZEL.EXE.
//
// The program is a tiny-model image: code, data, .bss and the stack share one
// segment, linked at offset 100h behind the program segment prefix (PSP),
// exactly as a .COM program would be.  tools/mzwrap.cpp puts an MZ header in
// front of it whose initial CS and SS are FFF0h relative to the load segment,
// so DOS starts us with CS = SS = PSP and IP = 100h (see there).
//
// The image begins with a short jump over a layout record that the wrapper
// reads:
//   offset 0  EB 06        jmp short over the record
//   offset 2  'T' 'M'      tag: a tiny-model image with this record
//   offset 4  word         top of the stack (initial SP)
//   offset 6  word         end of .bss and stack: the memory the program needs
//
// Then: DS = ES = SS = CS, .bss (the stack included) is zeroed, the global
// constructors run (normally there are none), and tinyModelEntry() takes
// over for good: runMirzel() in MIRZEL.EXE, the helper's start in each DOS
// test helper, which links this same start.  GCC's -m16 code is 32-bit code with operand and address size
// prefixes: it addresses through the full 32-bit registers, so ESP must have
// its upper half clear, and it assumes DS = ES = SS and the direction flag
// clear.
//
// Nothing here calls DOS, so the DOS 1 path (version check, then interrupt 20h
// with CS = PSP) works from the same start.

__asm__(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    .byte 0xEB, 0x06
    .ascii "TM"
    .word __stack_top
    .word __memory_end
    cld
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cli
    movw %ax, %ss
    movl $__stack_top, %esp
    sti
    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb
    movl $__init_array_start, %ebx
1:  cmpl $__init_array_end, %ebx
    jae 2f
    calll *(%ebx)
    addl $4, %ebx
    jmp 1b
2:  calll tinyModelEntry
3:  hlt
    jmp 3b
    .previous
)");
