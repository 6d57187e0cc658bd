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
// Then the processor test, in 8086 code only: the rest of the program is
// 386 code (GCC's -m16), which an 8088, 8086, 80186 or 286 would run away in.
// Bits 12-15 of FLAGS tell them apart: always set on the 8086, 8088 and
// 80186, always clear in real mode on a 286, settable on a 386 or later.
// Below a 386 the program prints "386 or above needed." through the BIOS
// teletype and ends: exit code 1 under DOS 2 or later, interrupt 20h under
// DOS 1 (CS is the PSP, as it asks).  The block is assembled as .code16
// (16-bit operands by default, no 386 encoding) and ends at the global label
// __cpu_checked; tests/dos/cpu_test.cpp disassembles MIRZEL.EXE from its
// entry to there and finds only 8086 instructions, and the DOSBox lane runs
// the path of an older processor (__cpu_too_old) by a jump straight to it.
// Its message lies in .rodata, outside the block.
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

    # 8086 code only from here to __cpu_checked: short conditional jumps,
    # no immediate pushes, 16-bit registers.
    .code16
    cld
    pushf
    popw %ax
    movw %ax, %cx           # FLAGS as found, put back below
    andw $0x0FFF, %ax       # try to clear bits 12-15
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je __cpu_too_old        # they stay set: 8086, 8088 or 80186
    movw %cx, %ax
    orw $0xF000, %ax        # try to set them
    pushw %ax
    popf
    pushf
    popw %ax
    pushw %cx
    popf
    testw $0x7000, %ax
    jnz __cpu_checked       # IOPL or NT took a 1: a 386 or later
    .globl __cpu_too_old
__cpu_too_old:              # below a 386 (a 286 keeps them clear)
    pushw %cs
    popw %ds
    movw $cpu_message, %si
2:  lodsb
    testb %al, %al
    jz 3f
    pushw %si               # some BIOSes lose registers in int 10h
    movb $0x0E, %ah
    movw $0x0007, %bx       # page 0
    int $0x10
    popw %si
    jmp 2b
3:  movb $0x30, %ah         # DOS 1 does not know function 30h: AL = 0
    int $0x21
    testb %al, %al
    jz 4f
    movw $0x4C01, %ax
    int $0x21
4:  int $0x20
5:  hlt
    jmp 5b
    .globl __cpu_checked
__cpu_checked:
    .code16gcc

    # A 386 or later from here on.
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

    .section .rodata.cpu_message,"a",@progbits
cpu_message:
    .asciz "386 or above needed.\r\n"
    .previous
)");
