#!/usr/bin/env python3
"""Helpers of gpredict_doppler.sh.

satellite <unix time>: the two lines of elements of a satellite whose pass culminates overhead
  the benchmark's station (45 N, 10 E) at that time: a circular orbit of 15.5 revolutions a day at
  51.6 degrees, northbound over the station, its elements taken at that time.
figures <cat transcript> <radio transcript>: what gpredict sent through the relay
  (cat_wire.py relay) and what the radio received (cat_wire.py stamp of simradio), read together:
  the split and VFO commands with their answers, and each frequency setting answered "RPRT 0"
  ("F" the downlink, "I" the uplink) matched in order with the radio's "slice tune" of the same
  hertz that followed it, on the slice that received it. A downlink setting is right on the
  active slice while it does not transmit, an uplink one on the slice that transmits, as the
  radio had them then
  (slice A active and transmitting at the start; "slice set <n> tx=1" and "active=1" move them).
  With a third file, the logger's transcript (below): its polls, and how often "s" answered split 1.
logger <port>: a logger beside gpredict, on a connection of its own to the CAT server at
  127.0.0.1:<port>: every second it asks "f", "m" and "s" and writes "<stamp> <line> <answer>" for
  each, the answer's lines joined by "/".
"""
import collections
import math
import socket
import statistics
import sys
import time


def checked(line):
    return line + str(sum(int(c) if c.isdigit() else c == "-" for c in line) % 10)


def satellite(tca):
    lat, lon, inc = 45.0, 10.0, 51.6
    jd = tca / 86400 + 2440587.5
    gmst = (280.46061837 + 360.98564736629 * (jd - 2451545.0)) % 360
    i = math.radians(inc)
    u = math.asin(math.sin(math.radians(lat)) / math.sin(i))
    raan = (lon + gmst - math.degrees(math.atan2(math.sin(u) * math.cos(i), math.cos(u)))) % 360
    when = time.gmtime(tca)
    day = when.tm_yday + (tca % 86400) / 86400
    print(checked("1 99901U 24001A   %02d%012.8f  .00000000  00000-0  00000-0 0  999"
                  % (when.tm_year % 100, day)))
    print(checked("2 99901 %8.4f %8.4f 0001000   0.0000 %8.4f %11.8f    1"
                  % (inc, raan, math.degrees(u) % 360, 15.5)))


LETTERS = "AB"


def exchanges(path):
    """gpredict's lines with their answers, in order: (stamp, connection, line, answer lines)."""
    out = []
    last = {}  # connection: index in out of its last line
    with open(path, encoding="utf-8") as transcript:
        for row in transcript:
            stamp, connection, rest = row.rstrip("\n").split(" ", 2)
            if rest.startswith("> "):
                last[connection] = len(out)
                out.append((float(stamp), connection, rest[2:], []))
            elif rest.startswith("< ") and connection in last:
                out[last[connection]][3].append(rest[2:])
    return out


def radio_events(path):
    """The radio's slice commands: (stamp, kind, slice, value)."""
    events = []
    with open(path, encoding="utf-8") as transcript:
        for row in transcript:
            words = row.split()
            if len(words) < 5 or words[1] != "session" or "|" not in words[4]:
                continue
            command = [words[4].split("|", 1)[1]] + words[5:]
            if command[:2] == ["slice", "tune"] and len(command) == 4:
                events.append((float(words[0]), "tune", int(command[2]),
                               round(float(command[3]) * 1e6)))
            elif command[:2] == ["slice", "set"] and len(command) >= 4:
                for pair in command[3:]:
                    if pair in ("tx=1", "active=1"):
                        events.append((float(words[0]), pair[:-2], int(command[2]), None))
    return events


def logger(port):
    lines = {"f": 1, "m": 2, "s": 2}
    with socket.create_connection(("127.0.0.1", port)) as connection:
        reader = connection.makefile("r", encoding="ascii")
        while True:
            for line, count in lines.items():
                connection.sendall((line + "\n").encode("ascii"))
                answer = "/".join(reader.readline().rstrip("\n") for _ in range(count))
                sys.stdout.write("%.6f %s %s\n" % (time.clock_gettime(time.CLOCK_MONOTONIC),
                                                    line, answer))
                sys.stdout.flush()
            time.sleep(1)


def logger_figures(path):
    answers = collections.Counter()
    polls = 0
    with open(path, encoding="utf-8") as transcript:
        for row in transcript:
            _, line, answer = row.rstrip("\n").split(" ", 2)
            if line == "s":
                polls += 1
                answers[answer] += 1
    split = sum(count for answer, count in answers.items() if answer.startswith("1/"))
    print("  the logger: %d polls of f, m and s; s answered split 1 in %d of them (%s)" % (
        polls, split, ", ".join("%r %d" % item for item in sorted(answers.items()))))


def figures(cat_path, radio_path):
    lines = exchanges(cat_path)
    events = radio_events(radio_path)
    others = collections.Counter()  # (line, answer): how many times
    for _, _, line, answer in lines:
        verb = line.split()[:1]
        if verb in (["f"], ["i"]) or (verb in (["F"], ["I"]) and answer == ["RPRT 0"]):
            continue
        others[(verb[0] + " <Hz>" if verb in (["F"], ["I"]) else line, " / ".join(answer))] += 1
    for (line, answer), count in others.items():
        print("  gpredict sent %r %d time(s), answered %r" % (line, count, answer))
    transmitting, active = 0, 0
    tunes = []  # (stamp, slice, hertz, transmitting slice then, active slice then)
    for stamp, kind, slice_, value in events:
        if kind == "tx":
            transmitting = slice_
        elif kind == "active":
            active = slice_
        else:
            tunes.append((stamp, slice_, value, transmitting, active))
    for verb, name in (("F", "downlink"), ("I", "uplink")):
        settings = [(s, int(line.split()[1])) for s, _, line, answer in lines
                    if line.split()[:1] == [verb] and answer == ["RPRT 0"]]
        right, wrong, missing, delays, slices = 0, 0, 0, [], set()
        at = 0
        for stamp, hertz in settings:
            found = next((k for k in range(at, len(tunes))
                          if tunes[k][0] >= stamp and tunes[k][2] == hertz), None)
            if found is None:
                missing += 1
                continue
            at = found + 1
            tuned, slice_, _, tx, receiver = tunes[found]
            delays.append((tuned - stamp) * 1000)
            slices.add(LETTERS[slice_])
            if slice_ == tx if verb == "I" else slice_ == receiver != tx:
                right += 1
            else:
                wrong += 1
        where = "transmitting" if verb == "I" else "receiving"
        print("  %s (%s): %d settings answered RPRT 0; on the %s slice to the Hz: %d, on the "
              "wrong one: %d, never at the radio: %d; slices tuned: %s" % (
                  name, verb, len(settings), where, right, wrong, missing,
                  ",".join(sorted(slices)) or "none"))
        if delays:
            print("    gpredict's line to the radio: median %.1f ms, worst %.1f ms" % (
                statistics.median(delays), max(delays)))
        if settings:
            print("    last setting %d Hz" % settings[-1][1])
    print("  the radio at the end: slice %s transmits, slice %s is active" % (
        LETTERS[transmitting], LETTERS[active]))


if __name__ == "__main__":
    if sys.argv[1:2] == ["satellite"] and len(sys.argv) == 3:
        satellite(float(sys.argv[2]))
    elif sys.argv[1:2] == ["figures"] and len(sys.argv) in (4, 5):
        figures(sys.argv[2], sys.argv[3])
        if len(sys.argv) == 5:
            logger_figures(sys.argv[4])
    elif sys.argv[1:2] == ["logger"] and len(sys.argv) == 3:
        logger(int(sys.argv[2]))
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)
