#Description: A newer GUI with ttk: a form, a progress bar and work off the GUI thread
"""A themed (ttk) window: a form with a field and a choice, a Start button
that runs work() on a worker thread, and a progress bar fed through a queue so
the window never freezes."""
import queue
import threading
import time
import tkinter as tk
from tkinter import ttk


def work(name, mode, report):
    """The long task; call report(percent, text) as it goes."""
    for step in range(1, 11):
        time.sleep(0.2)
        report(step * 10, f"{name}: {mode} step {step}/10")


class App(ttk.Frame):
    def __init__(self, root):
        super().__init__(root, padding=12)
        self.grid(sticky="nsew")
        root.title("New GUI")
        root.columnconfigure(0, weight=1)
        self.events = queue.Queue()
        self.name = tk.StringVar(value="job")
        self.mode = tk.StringVar(value="fast")
        self.status = tk.StringVar(value="Idle")
        ttk.Label(self, text="Name").grid(row=0, column=0, sticky="w")
        ttk.Entry(self, textvariable=self.name).grid(row=0, column=1, sticky="ew")
        ttk.Label(self, text="Mode").grid(row=1, column=0, sticky="w")
        ttk.Combobox(self, textvariable=self.mode, values=("fast", "careful"), state="readonly").grid(
            row=1, column=1, sticky="ew")
        self.progress = ttk.Progressbar(self, maximum=100)
        self.progress.grid(row=2, column=0, columnspan=2, sticky="ew", pady=8)
        self.start = ttk.Button(self, text="Start", command=self.run)
        self.start.grid(row=3, column=1, sticky="e")
        ttk.Label(self, textvariable=self.status).grid(row=4, column=0, columnspan=2, sticky="w")
        self.columnconfigure(1, weight=1)
        self.after(100, self.poll)

    def run(self):
        self.start.state(["disabled"])
        report = lambda percent, text: self.events.put((percent, text))
        threading.Thread(target=self.worker, args=(self.name.get(), self.mode.get(), report), daemon=True).start()

    def worker(self, name, mode, report):
        try:
            work(name, mode, report)
            report(100, "Done")
        except Exception as error:  # shown in the window instead of lost on the thread
            report(0, f"Failed: {error}")

    def poll(self):
        while not self.events.empty():
            percent, text = self.events.get()
            self.progress["value"] = percent
            self.status.set(text)
            if text == "Done" or text.startswith("Failed"):
                self.start.state(["!disabled"])
        self.after(100, self.poll)


def main():
    root = tk.Tk()
    App(root)
    root.mainloop()


if __name__ == "__main__":
    main()
