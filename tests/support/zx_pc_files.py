# The PC files the Pelmor command-line tests store: a screen, a raw file, a
# screen one byte too long, a file of an unknown kind and a tape with a
# program and a code block of the same name and a headerless block.
import struct, sys


def tape_block(flag, body):
    data = bytes([flag]) + body
    x = 0
    for b in data:
        x ^= b
    return struct.pack('<H', len(data) + 1) + data + bytes([x])


def tape_header(kind, name, length, p1, p2):
    return tape_block(0, bytes([kind]) + name.ljust(10).encode() + struct.pack('<3H', length, p1, p2))


def write_files(out):
    open(out + '/screen.scr', 'wb').write(bytes((i * 3) & 0xFF for i in range(6912)))
    open(out + '/code.bin', 'wb').write(bytes((i * 5 + 1) & 0xFF for i in range(3000)))
    open(out + '/bad.scr', 'wb').write(bytes(6913))
    open(out + '/notes.doc', 'wb').write(b'skipped')
    tape = tape_header(0, 'loader', 40, 10, 40) + tape_block(0xFF, bytes(range(40)))
    tape += tape_header(3, 'loader', 500, 30000, 0) + tape_block(0xFF, bytes((i * 9) & 0xFF for i in range(500)))
    tape += tape_block(0xFF, bytes(range(100)))
    open(out + '/game.tap', 'wb').write(tape)


if __name__ == '__main__':
    write_files(sys.argv[1])
