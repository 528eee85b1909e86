#!/usr/bin/env python3
"""Writes a bank of generated questions shaped like the shipped ones, for benchmarks.

Usage: make_bank.py COUNT OUTPUT

Each question has an English sentence of about 100 characters with one blank, four
short options and a Japanese explanation of about 40 characters, so 100,000 questions
make a file of about 28 MB. The same COUNT always gives the same file, and almost every
sentence differs from the others, as in a real bank.
"""

import json
import random
import sys

SUBJECTS = [
    "The marketing department", "Ms. Tanaka", "Our regional manager", "The new intern",
    "The board of directors", "Mr. Alvarez", "The accounting team", "Every applicant",
    "The hotel staff", "The project coordinator", "The city council", "Our customers",
]
DETAILS = [
    "for Room {n}", "for order {n}", "at the {n} Main Street branch",
    "for the {n} new members", "under contract {n}", "for flight {n}",
]
CLAUSES = [
    "before the end of the quarter", "at the annual meeting",
    "according to the revised schedule", "once the budget is approved",
    "during the lobby renovation", "in time for the product launch",
    "after reviewing the contract", "despite the delays",
    "at the request of several clients", "within two business days",
]
# Sentence with {s}ubject, {d}etail and {c}lause, the options, the answer's index, the explanation.
FRAMES = [
    ("{s} reviewed the proposal {d} ------- {c}.",
     ["careful", "carefully", "care", "caring"], 1,
     "動詞 reviewed を修飾するので、副詞の carefully（注意深く）が正解です。"),
    ("{s} sent the report {d} ------- Friday {c}.",
     ["by", "until", "since", "during"], 0,
     "期限を表す「～までに」は by です。until は動作の継続を表します。"),
    ("{s} expressed strong ------- for the plan {d} {c}.",
     ["support", "supported", "supportive", "supports"], 0,
     "形容詞 strong の後ろには名詞が必要なので、support（支持）が入ります。"),
    ("{s} has ------- the new rules {d} {c}.",
     ["adopt", "adopted", "adopting", "adopts"], 1,
     "現在完了形 has の後ろは過去分詞なので、adopted（採用した）が正解です。"),
    ("{s} will post the results {d} ------- {c}.",
     ["short", "shortly", "shorten", "shorts"], 1,
     "動詞句を修飾するのは副詞なので、shortly（まもなく）が入ります。"),
    ("{s} asked ------- to confirm the booking {d} {c}.",
     ["we", "our", "us", "ours"], 2,
     "動詞 asked の目的語になるのは目的格なので、us が正解です。"),
]


def question(rng):
    template, options, answer, explanation = rng.choice(FRAMES)
    detail = rng.choice(DETAILS).format(n=rng.randrange(100, 10000))
    text = template.format(s=rng.choice(SUBJECTS), d=detail, c=rng.choice(CLAUSES))
    shuffled = options[:]
    rng.shuffle(shuffled)
    return {"text": text, "options": shuffled, "answer": options[answer], "explanation": explanation}


def main():
    count, output = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(count)
    with open(output, "w", encoding="utf-8") as out:
        out.write("[\n")
        for n in range(count):
            entry = json.dumps(question(rng), ensure_ascii=False, separators=(",", ":"))
            out.write(entry + (",\n" if n + 1 < count else "\n"))
        out.write("]\n")


if __name__ == "__main__":
    main()
