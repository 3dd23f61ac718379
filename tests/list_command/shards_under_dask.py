#!/usr/bin/env python3
"""The shards of one collection, listed by brindal-list on the workers of Dask's distributed
scheduler, merged by index, are the records of one run over the whole collection.

Starts its own scheduler and worker processes on this machine's loopback, in a folder of its
own, and stops them by their process ids. Usage: shards_under_dask.py BRINDAL_LIST"""
import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

from distributed import Client

WORKERS = 3
SHARDS = 5
WAIT = 60


def piece(number):
    title = b"Piece %d" % number
    body = (b"\x00\xff\x03" + bytes([len(title)]) + title + b"\x00\xff\x51\x03\x07\xa1\x20" +
            b"\x00\x90\x40\x40" * (number * 37 % 900) + b"\x00\xff\x2f\x00")
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" +
            struct.pack(">I", len(body)) + body)


def list_shard(program, tree, shard, shards):
    """Runs on a worker: the JSON Lines of one shard."""
    result = subprocess.run([program, "--quiet", "--json", "--shard", "%d/%d" % (shard, shards),
                             tree], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=WAIT)
    return os.getpid(), result.returncode, result.stdout


def stop(processes):
    for process in processes:
        if process.poll() is None:
            os.kill(process.pid, signal.SIGTERM)
    for process in processes:
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            os.kill(process.pid, signal.SIGKILL)
            process.wait()


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        tree = os.path.join(folder, "tree")
        for i in range(400):
            where = os.path.join(tree, "%d" % (i % 9), "%d" % (i % 4))
            os.makedirs(where, exist_ok=True)
            with open(os.path.join(where, "p%03d.mid" % i), "wb") as out:
                out.write(piece(i))

        scheduler_file = os.path.join(folder, "scheduler.json")
        env = dict(os.environ, DASK_TEMPORARY_DIRECTORY=folder, HOME=folder)
        log = open(os.path.join(folder, "dask.log"), "wb")
        processes = [subprocess.Popen(
            [sys.executable, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
             "--port", "0", "--no-dashboard", "--scheduler-file", scheduler_file],
            stdout=log, stderr=log, env=env, cwd=folder)]
        try:
            deadline = time.monotonic() + WAIT
            while not os.path.exists(scheduler_file):
                if time.monotonic() > deadline or processes[0].poll() is not None:
                    raise SystemExit("the scheduler did not start")
                time.sleep(0.1)
            for _ in range(WORKERS):
                processes.append(subprocess.Popen(
                    [sys.executable, "-m", "distributed.cli.dask_worker", "--scheduler-file",
                     scheduler_file, "--nthreads", "1", "--no-nanny", "--no-dashboard",
                     "--local-directory", folder],
                    stdout=log, stderr=log, env=env, cwd=folder))
            with Client(scheduler_file=scheduler_file, timeout=WAIT) as client:
                client.wait_for_workers(WORKERS, timeout=WAIT)
                workers = sorted(client.scheduler_info()["workers"])
                futures = [client.submit(list_shard, program, tree, k, SHARDS, pure=False,
                                         workers=[workers[k % WORKERS]])
                           for k in range(1, SHARDS + 1)]
                results = client.gather(futures)
        finally:
            stop(processes)

        pids = {pid for pid, _, _ in results}
        assert len(pids) == WORKERS, "the shards ran in %d worker processes" % len(pids)
        assert all(status == 0 for _, status, _ in results), [s for _, s, _ in results]
        merged = sorted((json.loads(line) for _, _, out in results
                         for line in out.decode().splitlines()), key=lambda r: r["index"])
        whole = subprocess.run([program, "--quiet", "--json", tree], stdout=subprocess.PIPE,
                               check=True, timeout=WAIT).stdout.decode().splitlines()
        assert len(whole) == 400, len(whole)
        assert merged == [json.loads(line) for line in whole], "the merged shards differ"
        print("%d shards on %d Dask workers: %d records, the same as one run" %
              (SHARDS, WORKERS, len(merged)))


if __name__ == "__main__":
    main()
