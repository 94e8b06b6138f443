#!/usr/bin/env python3
"""Writes a data folder of one boy, record by record, for the command-line tests.

usage: child_files.py FOLDER COUNT DAY,HEIGHT,WEIGHT,HEAD,ARM,ABDOMEN,HIP [...]
COUNT is the number of measurements the child's record says it has (a test may make it disagree
with the measurements written); each further argument is one measurement.
"""
import struct
import sys


def text(s, cap):
    b = s.encode("cp1250")
    return bytes([len(b)]) + b + bytes(cap - len(b))


folder, count = sys.argv[1], int(sys.argv[2])
pid = bytes(range(16))
person = bytes([0]) + text("+420 123", 30) + text("Jan", 20) + bytes([0]) + struct.pack("<dHf", 42036, 505, 3.25)
person += bytes(16) + bytes(5 * 59) + struct.pack("<H", count) + pid
assert len(person) == 397
measurements = b""
for values in sys.argv[3:]:
    day, *sizes = (float(v) for v in values.split(","))
    measurements += pid + struct.pack("<d6f", day, *sizes) + bytes(20)
with open(folder + "/peda.tvl", "wb") as f:
    f.write(person)
with open(folder + "/meda.tvl", "wb") as f:
    f.write(measurements)
