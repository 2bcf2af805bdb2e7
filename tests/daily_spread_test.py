#!/usr/bin/env python3
"""A year of scheduled runs, as the example timer and crontab line start them.

The quip is drawn from the time of day to the hundredth of a second, so a
run started at the same moment every day draws the same quip every day. The
examples start the run at a random moment in the hour after midnight; this
draws that moment for each day of a year (the timer's RandomizedDelaySec=
as systemd draws it, the crontab line's delay by running its own shell code
in /bin/sh), runs the program with its clock held at midnight plus the
delay, and counts the distinct quips of the sample quip file that come up.
Without the delay, the same year gives one or two.

A cross build's program runs under the target's emulator, given as the
words after SOURCE_DIR.

Usage: daily_spread_test.py QUIPZ SOURCE_DIR [EMULATOR...]
"""

import concurrent.futures
import datetime
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

DAYS = 365
# Each run waits a second in its splash screen: many run at once.
RUNS_AT_ONCE = 128
# Cron starts its jobs a few hundredths into the minute.
CRON_START = datetime.timedelta(milliseconds=30)

TIMESPAN_UNITS = {
    "us": 1, "usec": 1, "ms": 1000, "msec": 1000,
    "s": 10**6, "sec": 10**6, "second": 10**6, "seconds": 10**6,
    "m": 60 * 10**6, "min": 60 * 10**6, "minute": 60 * 10**6, "minutes": 60 * 10**6,
    "h": 3600 * 10**6, "hr": 3600 * 10**6, "hour": 3600 * 10**6, "hours": 3600 * 10**6,
}


def timespan_usec(text):
    """A systemd time span such as "1h", "30min 15s" or "90" (seconds)."""
    text = text.strip()
    if re.fullmatch(r"\d+", text):
        return int(text) * 10**6
    total = 0
    for number, unit in re.findall(r"(\d+)\s*([a-z]+)", text):
        total += int(number) * TIMESPAN_UNITS[unit]
    return total


def timer_delays(timer_file, rng):
    """Delays of the timer, drawn as systemd draws them at every elapse."""
    settings = dict(
        line.split("=", 1) for line in open(timer_file).read().splitlines()
        if "=" in line and not line.startswith("#"))
    spread = timespan_usec(settings.get("RandomizedDelaySec", "0"))
    if spread == 0:
        return [datetime.timedelta(0)] * DAYS
    return [datetime.timedelta(microseconds=rng.randrange(spread)) for _ in range(DAYS)]


def crontab_delays(crontab_file):
    """Delays of the crontab line, from its own command run by /bin/sh.

    The command runs with a sleep that reports its argument and stops the
    shell, so that nothing after it runs.
    """
    lines = [line for line in open(crontab_file).read().splitlines()
             if line.strip() and not line.startswith("#")]
    assert len(lines) == 1, f"one crontab line expected, not {lines}"
    command = lines[0].split(None, 5)[5]
    probe = "sleep() { echo \"$1\"; exit 0; }\n" + command + "\necho 0\n"
    delays = []
    for _ in range(DAYS):
        said = subprocess.run(["/bin/sh", "-c", probe], capture_output=True, text=True,
                              check=True).stdout.split()
        delays.append(datetime.timedelta(seconds=float(said[0])))
    return delays


def faketime_text(moment):
    return moment.strftime("%Y-%m-%d %H:%M:%S.") + f"{moment.microsecond // 1000:03d}"


def run_at(quipz, folder, moment):
    """Runs quipz (the command that starts it) in `folder` with its clock held at
    `moment`; the quip it drew."""
    # The time zone is the tests' own (tests/e2e.cmake).
    environment = dict(os.environ, FAKETIME_DONT_FAKE_MONOTONIC="1")
    result = subprocess.run(["faketime", "-f", faketime_text(moment), *quipz], cwd=folder,
                            env=environment, stdin=subprocess.DEVNULL,
                            capture_output=True, start_new_session=True)
    if result.returncode != 0:
        raise RuntimeError(f"quipz at {moment} ended with {result.returncode}: {result.stdout!r}")
    lines = open(os.path.join(folder, "QUIPZ.BBS"), "rb").read().split(b"\r\n")
    return lines[17][14:-50], lines[18][14:-50]


def quips_of_the_year(quipz, quip_file, scratch, name, first_day, delays, start_of_day):
    moments = [datetime.datetime.combine(first_day + datetime.timedelta(days=day),
                                         datetime.time()) + start_of_day + delay
               for day, delay in enumerate(delays)]
    folders = []
    for day in range(DAYS):
        folder = os.path.join(scratch, f"{name}-{day}")
        os.mkdir(folder)
        shutil.copy(quip_file, folder)
        folders.append(folder)
    with concurrent.futures.ThreadPoolExecutor(RUNS_AT_ONCE) as pool:
        return list(pool.map(lambda args: run_at(quipz, *args), zip(folders, moments)))


def main():
    quipz, source = sys.argv[3:] + [os.path.abspath(sys.argv[1])], sys.argv[2]
    quip_file = os.path.join(source, "samples", "QUIPZ.TXT")
    lines = open(quip_file, "rb").read().split(b"\r\n")
    sample = {(lines[i], lines[i + 1]) for i in range(0, 100, 2)}
    assert len(sample) == 50, "the sample's 50 quips are expected to differ"

    # The draws of the timer's delay are seeded, so that a failure can be
    # repeated; the crontab line draws its own.
    rng = random.Random(20261222)
    schedules = [
        ("without a delay", [datetime.timedelta(0)] * DAYS, CRON_START, 1, 2),
        ("quipz.timer", timer_delays(os.path.join(source, "packaging", "quipz.timer"), rng),
         datetime.timedelta(0), 45, 50),
        ("quipz.crontab",
         crontab_delays(os.path.join(source, "packaging", "quipz.crontab.in")), CRON_START,
         45, 50),
    ]
    first_day = datetime.date(2027, 1, 1)
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name, delays, start_of_day, least, most in schedules:
            quips = quips_of_the_year(quipz, quip_file, scratch, name.replace(" ", "-"),
                                      first_day, delays, start_of_day)
            strays = set(quips) - sample
            distinct = len(set(quips))
            latest = max(delays)
            verdict = "ok" if least <= distinct <= most and not strays else "FAILED"
            print(f"{name}: {distinct} distinct quips of 50 over {DAYS} days "
                  f"(latest start {latest} after midnight; expected {least} to {most}): {verdict}")
            if strays:
                print(f"  quips that are no pair of the sample: {sorted(strays)[:3]}")
            failures += verdict != "ok"
    print(f"{len(schedules) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
