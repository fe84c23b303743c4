// Kept versions and the lost update as editors meet them, on a demo instance:
// an article changed twice lists its versions newest first, shows what
// changed between two and brings an old one back (on the public site too,
// once the publisher wrote it); two editors in two browsers open one article,
// the second sees who else is editing, and the later save gets the conflict
// page, from which it merges, and another time overwrites.
//   node revisions.mjs BASE_URL SCREENSHOT_FOLDER   (the admin password in ORVO_PASSWORD)
import { check, fillBody, runSteps, saveEditor } from './harness.mjs';

const kRun = Date.now().toString(36);
const kTitle = `Market hall ${kRun}`;
const kMonday = '<p>The market hall reopens on Monday after repairs.</p>';
const kTuesday = '<p>The market hall reopens on Tuesday after repairs.</p>';
const kNews = 1;
const kBob = { name: `bob${kRun}`, password: `password of bob ${kRun}` };

async function logInAt(page, t, user, password) {
  await page.goto(t.url('/admin/index.htm'));
  await page.getByLabel('User name').fill(user);
  await page.getByLabel('Password').fill(password);
  await Promise.all([
    page.waitForURL((url) => url.pathname === '/admin/base/menu.asp'),
    page.getByRole('button', { name: 'Log in' }).click(),
  ]);
}

async function resultBox(page, message) {
  const box = await page.locator('body').innerText();
  check(box.includes('Done') && box.includes(message), `the result box reads: ${box}`);
}

function editorOf(t, id) {
  return t.url(`/admin/news/NewsAdd.asp?NewsID=${id}`);
}

async function logIn(t) {
  await logInAt(t.page, t, 'admin', t.password);
}

// A second editor, who may change anyone's articles.
async function secondEditor(t) {
  const status = await t.page.evaluate(
    ({ name, password }) =>
      fetch('/admin/base/UserManage.asp', {
        method: 'POST',
        credentials: 'same-origin',
        body: new URLSearchParams({ action: 'save', UserID: '', UserName: name, NewPassword: password, Purview: 'Admin', Key: 'news|add' }),
      }).then((r) => r.status),
    kBob,
  );
  check(status === 200, `adding ${kBob.name} was answered ${status}`);
}

// An approved article, so that the public site shows it.
async function writeArticle(t) {
  const { page } = t;
  await page.goto(t.url(`/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=${kNews}`));
  await page.getByLabel('Title', { exact: true }).fill(kTitle);
  await fillBody(page, kMonday);
  await page.getByLabel('Approved', { exact: true }).check();
  check((await saveEditor(page)) === 303, 'adding failed');
  await resultBox(page, 'The article has been added.');
  const params = new URLSearchParams({ CategoryName: 'News', CategoryID: kNews, q: kTitle });
  await page.goto(t.url(`/admin/news/NewsManage.asp?${params}`));
  const rows = page.locator('#article-list tbody tr');
  check((await rows.count()) === 1, `the search finds ${await rows.count()} articles`);
  t.state.id = await rows.first().getAttribute('data-news-id');
}

// Two changes, each in an editor opened afresh: neither is taken for a conflict.
async function changeTwice(t) {
  const { page } = t;
  await page.goto(editorOf(t, t.state.id));
  check((await page.locator('#lease-notice').textContent()) === '', 'someone else is said to be editing');
  await fillBody(page, kTuesday);
  check((await saveEditor(page)) === 303, 'the first change was refused');
  await resultBox(page, 'The article has been changed.');
  await page.goto(editorOf(t, t.state.id));
  await page.getByLabel('Title', { exact: true }).fill(`${kTitle} opens`);
  check((await saveEditor(page)) === 303, 'the second change was refused');
  await resultBox(page, 'The article has been changed.');
}

// The editor links to the versions: the current one, then 2 and 1.
async function revisionsList(t) {
  const { page } = t;
  await page.goto(editorOf(t, t.state.id));
  await Promise.all([page.waitForURL(/NewsRevisions\.asp/), page.locator('#revisions-link').click()]);
  const revs = await page.locator('#revision-list tbody tr').evaluateAll((rows) => rows.map((r) => r.dataset.rev));
  check(revs.join(' ') === 'current 2 1', `the versions are listed as ${revs}`);
  const titles = await page.locator('#revision-list tbody td.title').allTextContents();
  check(titles.join('|') === `${kTitle} opens|${kTitle}|${kTitle}`, `the titles read ${titles}`);
  const by = await page.locator('#revision-2 td.by').textContent();
  check(by === 'admin', `version 2 was made by ${by}`);
}

// Version 1 against version 2: the body's one changed word.
async function revisionsDiff(t) {
  const { page } = t;
  await page.locator('#from-1').check();
  await page.locator('#to-2').check();
  await Promise.all([page.waitForURL(/From=1/), page.locator('#compare').click()]);
  const removed = await page.locator('#changes-body del').allTextContents();
  const added = await page.locator('#changes-body ins').allTextContents();
  check(removed.join('') === 'Monday' && added.join('') === 'Tuesday', `the changes read -${removed} +${added}`);
  check((await page.locator('#changes-title del, #changes-title ins').count()) === 0, 'the title is shown changed');
}

// Restoring version 1 brings back its title and body, on the site too.
async function restore(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#restore-1').click()]);
  await resultBox(page, 'The article has been changed.');
  await page.goto(editorOf(t, t.state.id));
  check((await page.getByLabel('Title', { exact: true }).inputValue()) === kTitle, 'the title is not the old one');
  check((await page.locator('#Content').inputValue()) === kMonday, 'the body is not the old one');
  const address = await page.locator('#public-link a').getAttribute('href');
  const site = await page.context().newPage();
  let text = '';
  for (let tries = 0; tries < 60 && !text.includes('reopens on Monday'); tries++) {
    if (tries) await site.waitForTimeout(250);
    await site.goto(address);
    text = await site.locator('body').innerText();
  }
  check(text.includes('reopens on Monday') && !text.includes('Tuesday'), `the public page reads: ${text}`);
  await site.screenshot({ path: t.shot('public'), fullPage: true });
  await site.close();
  await page.goto(t.url(`/admin/news/NewsRevisions.asp?NewsID=${t.state.id}`));
  const revs = await page.locator('#revision-list tbody tr').evaluateAll((rows) => rows.map((r) => r.dataset.rev));
  check(revs.join(' ') === 'current 3 2 1', `after the restore the versions are ${revs}`);
}

// Bob, in a browser of his own, opens the article admin has open.
async function twoEditors(t) {
  const { page } = t;
  const context = await t.browser.newContext({ viewport: { width: 1100, height: 800 } });
  t.state.bobContext = context;
  const bob = await context.newPage();
  t.state.bob = bob;
  await logInAt(bob, t, kBob.name, kBob.password);
  await page.goto(editorOf(t, t.state.id));
  await bob.goto(editorOf(t, t.state.id));
  const notice = await bob.locator('#lease-notice').textContent();
  check(/^admin is editing since \d\d:\d\d$/.test(notice), `bob reads "${notice}"`);
  await bob.screenshot({ path: t.shot('bob'), fullPage: true });
  // Admin leaves the editor: the page's beacon ends the lease.
  await page.goto(t.url('/admin/base/menu.asp'));
  let left = notice;
  for (let tries = 0; tries < 40 && left !== ''; tries++) {
    if (tries) await bob.waitForTimeout(100);
    await bob.reload();
    left = await bob.locator('#lease-notice').textContent();
  }
  check(left === '', `after admin left, bob still reads "${left}"`);
  // And comes back, after bob opened it.
  await page.goto(editorOf(t, t.state.id));
  const back = await page.locator('#lease-notice').textContent();
  check(back.startsWith(`${kBob.name} is editing since `), `admin reads "${back}"`);
}

// Admin saves first; bob's save is refused with the conflict page, which
// shows both texts, and bob merges in the editor.
async function conflictMerge(t) {
  const { page } = t;
  const { bob } = t.state;
  await fillBody(page, '<p>The market hall reopens on Monday at nine.</p>');
  check((await saveEditor(page)) === 303, "admin's save was refused");
  await fillBody(bob, '<p>The old market hall reopens on Monday after repairs.</p>');
  check((await saveEditor(bob)) === 409, "bob's save was not refused as a conflict");
  check(await bob.locator('#conflict').isVisible(), 'no conflict page');
  const mine = await bob.locator('#conflict-mine ins').allTextContents();
  const theirs = await bob.locator('#conflict-current del').allTextContents();
  check(mine.join('|') === 'old |after repairs.', `bob's side marks ${mine.join('|')}`);
  check(theirs.join('|') === 'at nine.', `the current side marks ${theirs.join('|')}`);
  await bob.screenshot({ path: t.shot('conflict'), fullPage: true });
  await Promise.all([bob.waitForURL(/Merge=1/), bob.locator('#merge').click()]);
  check(
    (await bob.locator('#current-content').inputValue()) === '<p>The market hall reopens on Monday at nine.</p>',
    'the merge editor lacks the current text',
  );
  check((await bob.locator('#Content').inputValue()).includes('old market hall'), "the merge editor lacks bob's text");
  await bob.screenshot({ path: t.shot('merge'), fullPage: true });
  await fillBody(bob, '<p>The old market hall reopens on Monday at nine.</p>');
  check((await saveEditor(bob)) === 303, 'the merged text was refused');
  await resultBox(bob, 'The article has been changed.');
  await page.goto(editorOf(t, t.state.id));
  const stored = await page.locator('#Content').inputValue();
  check(stored === '<p>The old market hall reopens on Monday at nine.</p>', `the article reads ${stored}`);
}

// Another round: bob keeps his own text over admin's.
async function conflictOverwrite(t) {
  const { page } = t;
  const { bob } = t.state;
  await bob.goto(editorOf(t, t.state.id));
  await fillBody(page, '<p>Admin was here.</p>');
  check((await saveEditor(page)) === 303, "admin's save was refused");
  await fillBody(bob, '<p>Bob was here.</p>');
  check((await saveEditor(bob)) === 409, "bob's save was not refused as a conflict");
  await Promise.all([bob.waitForURL(/Done\.asp/), bob.locator('#overwrite').click()]);
  await resultBox(bob, 'The article has been changed.');
  await page.goto(editorOf(t, t.state.id));
  const stored = await page.locator('#Content').inputValue();
  check(stored === '<p>Bob was here.</p>', `the article reads ${stored}`);
  await t.state.bobContext.close();
}

const steps = [
  logIn,
  secondEditor,
  writeArticle,
  changeTwice,
  revisionsList,
  revisionsDiff,
  restore,
  twoEditors,
  conflictMerge,
  conflictOverwrite,
];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD });
