'use strict';
// Incremental, parallel job running for the asset build: every output carries the hash of
// everything that made it (input bytes, recipe, tool settings) in a stamp file, and is only
// rebuilt when that hash changes or the output is missing.
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { spawn } = require('child_process');

class Runner {
  constructor(stampFile, jobs) {
    this.stampFile = stampFile;
    this.jobs = jobs;
    this.active = 0;
    this.queue = [];
    this.fileHashes = new Map();
    try {
      this.stamps = JSON.parse(fs.readFileSync(stampFile, 'utf8'));
    } catch {
      this.stamps = {};
    }
  }

  save() {
    fs.mkdirSync(path.dirname(this.stampFile), { recursive: true });
    const tmp = this.stampFile + '.tmp';
    fs.writeFileSync(tmp, JSON.stringify(this.stamps));
    fs.renameSync(tmp, this.stampFile);
  }

  static hash(...parts) {
    const h = crypto.createHash('sha1');
    for (const p of parts) h.update(typeof p === 'string' || Buffer.isBuffer(p) ? p : JSON.stringify(p)).update('\0');
    return h.digest('hex');
  }

  fileHash(file) {
    let h = this.fileHashes.get(file);
    if (!h) {
      h = Runner.hash(fs.readFileSync(file));
      this.fileHashes.set(file, h);
    }
    return h;
  }

  forget(file) {
    this.fileHashes.delete(file);
  }

  upToDate(outputs, key) {
    return outputs.every((o) => this.stamps[o] === key && fs.existsSync(o));
  }

  // Runs fn (which must write every output) unless the outputs are current for key.
  // Returns true when it built.
  async make(outputs, key, fn) {
    outputs = [].concat(outputs);
    if (this.upToDate(outputs, key)) return false;
    for (const o of outputs) {
      fs.mkdirSync(path.dirname(o), { recursive: true });
      delete this.stamps[o];
    }
    await fn();
    for (const o of outputs) {
      this.forget(o);
      this.stamps[o] = key;
    }
    return true;
  }

  // Limits how many jobs run at once; fn returns a promise.
  schedule(fn) {
    return new Promise((resolve, reject) => {
      this.queue.push({ fn, resolve, reject });
      this.pump();
    });
  }

  pump() {
    while (this.active < this.jobs && this.queue.length) {
      const { fn, resolve, reject } = this.queue.shift();
      this.active++;
      Promise.resolve()
        .then(fn)
        .then(resolve, reject)
        .finally(() => {
          this.active--;
          this.pump();
        });
    }
  }
}

function run(cmd, args, options = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(cmd, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [];
    const err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.on('error', (e) => reject(new Error(`${cmd}: ${e.message}`)));
    child.on('close', (code) => {
      if (code === 0) resolve(Buffer.concat(out));
      else reject(new Error(`${cmd} ${args.join(' ')} failed (${code}): ${Buffer.concat(err).toString().trim()}`));
    });
    if (options.input !== undefined) child.stdin.end(options.input);
    else child.stdin.end();
  });
}

// Progress lines for one stage, at most one every two seconds plus the final count, so CI
// logs stay short while a long stage still shows it is moving.
class Progress {
  constructor(name, total) {
    this.name = name;
    this.total = total;
    this.done = 0;
    this.built = 0;
    this.started = Date.now();
    this.last = 0;
  }

  tick(built) {
    this.done++;
    if (built) this.built++;
    const now = Date.now();
    if (now - this.last > 2000 && this.done < this.total) {
      this.last = now;
      console.log(`  [${this.name}] ${this.done}/${this.total}`);
    }
  }

  finish() {
    const secs = ((Date.now() - this.started) / 1000).toFixed(1);
    console.log(`  [${this.name}] ${this.total} items: ${this.built} built, ${this.total - this.built} up to date (${secs} s)`);
  }
}

module.exports = { Runner, run, Progress };
