#!/usr/bin/env python3
"""brindal-list end to end: what it writes for a collection, in what order, and how it ends.

Usage: list_command_test.py BRINDAL_LIST FIXTURES_FOLDER
"""
import json
import os
import select
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from midi_events import meta  # noqa: E402

PROGRAM = None
FIXTURES = None
TIMEOUT = 60


def midi(*events, tracks=1, division=480, padding=b""):
    body = b"".join(events) + padding + b"\x00\xff\x2f\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 1 if tracks > 1 else 0, tracks, division)
    empty = b"MTrk" + struct.pack(">I", 4) + b"\x00\xff\x2f\x00"
    return header + b"MTrk" + struct.pack(">I", len(body)) + body + empty * (tracks - 1)


TEMPO_500000 = b"\x00\xff\x51\x03\x07\xa1\x20"
SIX_EIGHT = b"\x00\xff\x58\x04\x06\x03\x18\x08"
C_MINOR = b"\x00\xff\x59\x02\xfd\x01"


def run(*args, stdin=None, stdout=subprocess.PIPE):
    return subprocess.run([PROGRAM, *args], input=stdin, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=TIMEOUT)


def records(output):
    return [json.loads(line) for line in output.decode().splitlines()]


class Collection(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        os.chdir(self.root)

    def tearDown(self):
        os.chdir("/")
        for path, folders, _ in os.walk(self.root):
            for folder in folders:
                os.chmod(os.path.join(path, folder), 0o755)
        self.folder.cleanup()

    def write(self, name, data):
        path = os.fsencode(name)
        os.makedirs(os.path.dirname(path) or b".", exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def tree(self, count):
        """Files of sizes from a few bytes to about 200 KB, in nested folders, with other
        files beside them; the names in the order a walk must list them."""
        names = []
        for i in range(count):
            name = "c/%02d/%s%03d.%s" % (i % 7, "Ab"[i % 2], i, ["mid", "MIDI", "kar"][i % 3])
            self.write(name, midi(meta(3, b"song %d" % i), TEMPO_500000,
                                  padding=b"\x00\x90\x40\x40" * (i * 131 % 50000)))
            names.append(name)
            self.write("c/%02d/notes%03d.txt" % (i % 7, i), b"not listed")
        return sorted(names, key=os.fsencode)

    def test_records_come_in_the_order_of_the_names_whatever_the_jobs(self):
        expected = self.tree(300)
        one = run("--json", "-j", "1", "c")
        many = run("--json", "-j", "16", "c")
        self.assertEqual(one.returncode, 0, one.stderr)
        self.assertEqual(many.stdout, one.stdout)
        listed = records(many.stdout)
        self.assertEqual([r["name"] for r in listed], expected)
        self.assertEqual([r["index"] for r in listed], list(range(300)))
        self.assertEqual(run("-j", "16", "c").stdout, run("-j", "1", "c").stdout)

    def test_json_record_holds_header_timing_lines_and_values(self):
        self.write("song.mid", midi(
            meta(3, b"Caf\xe9 \x1b[2J"), meta(2, "© Me".encode()), TEMPO_500000, SIX_EIGHT,
            C_MINOR, meta(4, b"Piano"), meta(4, b"Bass"), meta(1, b"x"), tracks=2, division=96))
        result = run("--json", "song.mid")
        self.assertEqual(result.returncode, 0, result.stderr)
        [record] = records(result.stdout)
        self.assertEqual(record["name"], "song.mid")
        self.assertEqual((record["format"], record["tracks"], record["division"]), (1, 2, 96))
        self.assertEqual(record["damaged"], False)
        self.assertAlmostEqual(record["seconds"], 0.0)
        self.assertEqual(record["lines"][2], "Title: Café ◦[2J  ")
        self.assertEqual(record["lines"][-1], "x  ")
        self.assertEqual(record["events"], [
            {"kind": "title", "type": 3, "text": "Café \x1b[2J"},
            {"kind": "other_text", "type": 2, "text": "© Me"},
            {"kind": "tempo", "microseconds": 500000, "bpm": 120},
            {"kind": "time_signature", "numerator": 6, "denominator": 8,
             "denominator_power": 3},
            {"kind": "key_signature", "sharps": -3, "mode": "minor", "key": "C minor"},
            {"kind": "instrument", "type": 4, "number": 1, "text": "Piano"},
            {"kind": "instrument", "type": 4, "number": 2, "text": "Bass"},
            {"kind": "text", "type": 1, "text": "x"},
        ])
        self.assertNotIn("error", record)

    def test_no_byte_of_a_file_or_name_reaches_the_terminal_as_a_control(self):
        self.write("t\x1b]0;x\x07.mid", midi(meta(1, b"\x1b[31mred\x9b1m\x07\r\n")))
        for form in ([], ["--json"], ["--raw"]):
            result = run(*form, ".")
            self.assertEqual(result.returncode, 0, result.stderr)
            controls = [b for b in result.stdout if b < 0x20 and b != 0x0A or b == 0x7F]
            self.assertEqual(controls, [], form)
            self.assertNotIn(b"\xc2\x9b", result.stdout, form)

    def test_a_name_that_is_not_utf8_is_given_exactly(self):
        name = b"d/caf\xe9.mid"
        self.write(name, midi(meta(3, b"t")))
        [record] = records(run("--json", "d").stdout)
        self.assertEqual(bytes.fromhex(record["name_hex"]), name)
        self.assertEqual(record["name"], "d/café.mid")

    def test_what_cannot_be_listed_is_said_and_the_run_goes_on(self):
        self.write("a.mid", midi(meta(3, b"first")))
        self.write("b.mid", b"RIFF not a MIDI file")
        self.write("c.mid", midi(meta(3, b"last")))
        result = run("--json", "a.mid", "b.mid", "missing.mid", "c.mid")
        self.assertEqual(result.returncode, 1)
        listed = records(result.stdout)
        self.assertEqual([r["name"] for r in listed], ["a.mid", "b.mid", "missing.mid", "c.mid"])
        self.assertEqual(listed[1]["error"], "Non .MID file or corrupted file: Bad File Mode")
        self.assertEqual(listed[2]["error"], "The file does not exist.")
        self.assertNotIn("lines", listed[2])
        self.assertEqual(result.stderr.decode().splitlines(), [
            "brindal-list: b.mid: Non .MID file or corrupted file: Bad File Mode",
            "brindal-list: missing.mid: The file does not exist."])
        text_form = run("missing.mid").stdout.decode()
        self.assertEqual(text_form, "==> missing.mid <==\nError: The file does not exist.\n\n")
        self.assertEqual(run("a.mid").returncode, 0)

    def test_a_listing_cut_by_a_bound_says_so(self):
        # Larger than one scan reads: sparse, so it costs no disk.
        with open("huge.mid", "wb") as out:
            out.write(midi(meta(3, b"big")))
            out.truncate((1 << 30) + 4096)
        result = run("--json", "huge.mid")
        self.assertEqual(result.returncode, 1)
        [record] = records(result.stdout)
        self.assertEqual(record["lines"][2], "Title: big  ")
        self.assertTrue(record["cut"].startswith("The list stops here: one scan reads the first "
                                                 "1 GiB of a file"), record["cut"])
        self.assertIsNone(record["seconds"])
        self.assertIn(b"Cut: The list stops here", run("huge.mid").stdout)

    def test_usage_errors_end_with_status_2(self):
        for args in ([], ["--shard", "0/3", "x"], ["--shard", "4/3", "x"], ["--jobs", "0", "x"],
                     ["--nonsense"], ["-0", "x"], ["--from", "no/such/list"]):
            result = run(*args)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(result.stdout, b"", args)
        self.assertEqual(run("--help").returncode, 0)
        self.assertRegex(run("--version").stdout.decode(), r"^brindal-list \d+\.\d+\.\d+\n$")

    def test_names_come_from_a_list_separated_by_newlines_or_nul(self):
        self.write("x/one.mid", midi(meta(3, b"1")))
        self.write("x/two\nlines.mid", midi(meta(3, b"2")))
        found = subprocess.run(["find", "x", "-name", "*.mid", "-print0"],
                               stdout=subprocess.PIPE, check=True).stdout
        result = run("--json", "--from", "-", "-0", stdin=found)
        self.assertEqual(sorted(r["name"] for r in records(result.stdout)),
                         ["x/one.mid", "x/two\nlines.mid"])
        result = run("--json", "--from", "-", stdin=b"x/one.mid\n\nx\n")
        self.assertEqual([r["name"] for r in records(result.stdout)],
                         ["x/one.mid", "x/one.mid", "x/two\nlines.mid"])

    def test_names_that_come_slowly_are_listed_as_they_come(self):
        self.write("a.mid", midi(meta(3, b"a")))
        with subprocess.Popen([PROGRAM, "--json", "--from", "-"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE) as listing:
            try:
                for index in range(3):
                    listing.stdin.write(b"a.mid\n")
                    listing.stdin.flush()
                    ready, _, _ = select.select([listing.stdout], [], [], TIMEOUT)
                    self.assertTrue(ready, "the record of a name comes before the next name")
                    record = json.loads(listing.stdout.readline())
                    self.assertEqual((record["index"], record["name"]), (index, "a.mid"))
                listing.stdin.close()
                self.assertEqual(listing.wait(timeout=TIMEOUT), 0)
            finally:
                listing.kill()

    def test_a_full_disk_is_an_error(self):
        self.tree(3)
        with open("/dev/full", "wb") as full:
            result = run("c", stdout=full)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"cannot write the output: No space left on device", result.stderr)

    def test_a_closed_pipe_ends_the_run_quietly(self):
        self.tree(300)
        listing = subprocess.Popen([PROGRAM, "-j", "4", "c"], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        first = listing.stdout.readline()
        listing.stdout.close()
        _, errors = listing.communicate(timeout=TIMEOUT)
        self.assertTrue(first.startswith(b"==> c/00/"))
        self.assertEqual(errors, b"")
        self.assertEqual(listing.returncode, 0)

    def test_fifos_devices_loops_and_unreadable_folders_are_skipped_without_blocking(self):
        self.write("w/a.mid", midi(meta(3, b"a")))
        os.mkfifo("w/fifo.mid")
        os.symlink("/dev/zero", "w/zero.mid")
        os.symlink("..", "w/up")  # a loop once links are followed
        os.makedirs("w/shut")
        self.write("w/shut/hidden.mid", midi(meta(3, b"h")))
        os.chmod("w/shut", 0)
        # Permissions do not hold back the superuser.
        shut = [] if os.geteuid() != 0 else ["w/shut/hidden.mid"]
        for follow in ([], ["--follow"]):
            result = run("--json", *follow, "w", "w/fifo.mid")
            self.assertEqual(result.returncode, 1, follow)
            names = [r["name"] for r in records(result.stdout)]
            self.assertEqual(names, ["w/a.mid", "w/fifo.mid", *shut, "w/zero.mid", "w/fifo.mid"],
                             follow)
            errors = result.stderr.decode()
            self.assertIn("brindal-list: w/fifo.mid: ", errors)
            self.assertIn("brindal-list: w/zero.mid: ", errors)
            if os.geteuid() != 0:
                self.assertIn("brindal-list: w/shut: The folder could not be read", errors)
        followed = run("--follow", "w").stderr.decode()
        self.assertIn("brindal-list: w/up/w: A link loop", followed)
        self.assertNotIn("A link loop", run("w").stderr.decode())

    def test_shards_together_are_the_whole(self):
        self.tree(200)
        whole = records(run("--json", "c").stdout)
        shards = [records(run("--json", "--shard", "%d/3" % k, "c").stdout) for k in (1, 2, 3)]
        self.assertTrue(all(shards), "every shard holds some files")
        merged = sorted((r for shard in shards for r in shard), key=lambda r: r["index"])
        self.assertEqual(merged, whole)

    def test_raw_lines_are_the_golden_listings(self):
        for fixture in sorted(os.listdir(FIXTURES)):
            if not fixture.endswith(".mid"):
                continue
            with open(os.path.join(FIXTURES, fixture[:-4] + ".expected"), "rb") as expected:
                golden = expected.read()
            out = run("--raw", os.path.join(FIXTURES, fixture)).stdout
            lines = out.split(b"\n")[1:-2]
            self.assertEqual(b"".join(line + b"\n" for line in lines), golden, fixture)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    FIXTURES = os.path.abspath(sys.argv.pop(1))
    unittest.main()
