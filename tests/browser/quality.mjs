// Accessibility of every page an administrator sees, checked with axe-core
// (axe.mjs): the console's pages, its result page and conflict page, and the
// administration page's own result pages (a success box, a failure box, the
// regeneration's progress page after its end), which are also looked at on
// a 360-pixel-wide screen.
//   node quality.mjs BASE_URL SCREENSHOT_FOLDER   (the admin password in ORVO_PASSWORD)
// Every page is checked; the violations of all of them are listed at the end.
import { axeViolations, formatViolations } from './axe.mjs';
import { check, logInAsAdmin, runSteps, saveEditor } from './harness.mjs';

const kNews = 1;
const kRun = Date.now().toString(36);

// The public pages of the demo, one of each kind, checked the same way
// (browser_theme checks them again at each width and in the dark scheme).
const publicPages = [
  '/',
  '/news/index.htm',
  '/news/news_1.htm',
  '/news/20261201/091500.htm',
  '/news/20261201/qx-091500-1.htm',
  '/special/winter.htm',
  '/search.asp?keyword=snow',
];

// The violations found so far, by page, reported by the last step.
const found = [];

async function audit(t, name) {
  const violations = await axeViolations(t.page);
  if (violations.length) found.push(`${name} (${t.page.url()}): ${violations.length}\n${formatViolations(violations)}`);
  console.log(`# ${name}: ${violations.length} axe violations`);
}

// A console page, by address, checked as it loads.
function consolePage(name, address) {
  const step = async (t) => {
    const response = await t.page.goto(t.url(typeof address === 'function' ? address(t) : address));
    check(response.ok(), `${name} answered ${response.status()}`);
    await audit(t, name);
  };
  Object.defineProperty(step, 'name', { value: name });
  return step;
}

async function loginPage(t) {
  await t.page.goto(t.url('/admin/index.htm'));
  await audit(t, 'login');
}

async function logIn(t) {
  await logInAsAdmin(t);
}

// An article of the demo's News, for the editor and its versions.
async function findArticle(t) {
  const { page } = t;
  await page.goto(t.url(`/admin/news/NewsManage.asp?CategoryName=News&CategoryID=${kNews}`));
  t.state.id = await page.locator('#article-list tbody tr').first().getAttribute('data-news-id');
  check(t.state.id, 'the demo has no article in News');
  await audit(t, 'article list');
}

const editorOf = (t) => `/admin/news/NewsAdd.asp?NewsID=${t.state.id}`;

// The console's result page, where a stored change lands.
async function donePage(t) {
  const { page } = t;
  await page.goto(t.url(editorOf(t)));
  check((await saveEditor(page)) === 303, 'the article was not stored');
  check(new URL(page.url()).pathname === '/admin/news/Done.asp', `the save landed on ${page.url()}`);
  await audit(t, 'Done.asp');
}

// The conflict page: two editors open on one article, the later save refused.
async function conflictPage(t) {
  const { page } = t;
  const other = await page.context().newPage();
  try {
    await page.goto(t.url(editorOf(t)));
    await other.goto(t.url(editorOf(t)));
    await page.getByLabel('Title', { exact: true }).fill(`Changed first ${kRun}`);
    check((await saveEditor(page)) === 303, 'the first save was refused');
    await other.getByLabel('Title', { exact: true }).fill(`Changed second ${kRun}`);
    check((await saveEditor(other)) === 409, 'the later save was not refused as a conflict');
    check(await other.locator('#conflict').isVisible(), 'no conflict page');
    const violations = await axeViolations(other);
    if (violations.length) found.push(`conflict: ${violations.length}\n${formatViolations(violations)}`);
    console.log(`# conflict: ${violations.length} axe violations`);
    await other.screenshot({ path: t.shot('conflict'), fullPage: true });
  } finally {
    await other.close();
  }
}

// Sends `fields` to the administration page as a form of a console page
// would, without the console's FormToken: the engine answers itself.
async function postToEngine(page, fields) {
  await Promise.all([
    page.waitForURL(/\/admin\/news\/NewsSave\.asp$/),
    page.evaluate((pairs) => {
      const form = document.createElement('form');
      form.method = 'post';
      form.action = '/admin/news/NewsSave.asp';
      for (const [name, value] of pairs) {
        const input = document.createElement('input');
        input.type = 'hidden';
        input.name = name;
        input.value = value;
        form.append(input);
      }
      document.body.append(form);
      form.submit();
    }, Object.entries(fields)),
  ]);
}

// At 360 pixels the page fits the screen: nothing scrolls sideways.
async function fitsPhone(t, name) {
  const { page } = t;
  const size = page.viewportSize();
  await page.setViewportSize({ width: 360, height: 740 });
  try {
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    await page.screenshot({ path: t.shot(`${name}-360`), fullPage: true });
    check(wide <= 360, `${name} is ${wide} pixels wide on a 360-pixel screen`);
  } finally {
    await page.setViewportSize(size);
  }
}

async function resultHead(page) {
  check((await page.evaluate(() => document.compatMode)) === 'CSS1Compat', 'the result page is in quirks mode');
  check((await page.title()) !== '', 'the result page has no title');
  check((await page.locator('html').getAttribute('lang')) === 'en', 'the result page has no lang');
}

async function successBox(t) {
  const { page } = t;
  await page.goto(t.url('/admin/base/menu.asp'));
  await postToEngine(page, {
    result: 'ADD',
    CategoryID: String(kNews),
    CategoryName: 'News',
    Title: `Axe check ${kRun}`,
    Content: '<p>Checked for accessibility.</p>',
  });
  const text = await page.locator('body').innerText();
  check(text.includes('The article has been added.'), `the engine's box reads: ${text}`);
  await resultHead(page);
  await audit(t, 'success box');
  await fitsPhone(t, 'success');
}

async function failureBox(t) {
  const { page } = t;
  await page.goto(t.url('/admin/base/menu.asp'));
  await postToEngine(page, { result: 'exe', exe: 'del', CategoryID: String(kNews), CategoryName: 'News' });
  const text = await page.locator('body').innerText();
  check(text.includes('Not done'), `the engine's failure box reads: ${text}`);
  check((await page.getByRole('button', { name: 'Back' }).count()) === 1, 'the failure box has no Back button');
  await audit(t, 'failure box');
  await fitsPhone(t, 'failure');
}

async function progressPage(t) {
  const { page } = t;
  const response = await page.goto(t.url(`/admin/news/NewsSave.asp?result=Ref&CategoryID=${kNews}&reType=12345`));
  check(response.headers()['transfer-encoding'] === 'chunked', 'the regeneration page was not streamed');
  await page.waitForFunction(() => document.getElementById('showpro')?.style.display === 'none');
  await page.waitForLoadState('load');
  check((await page.locator('main h1').count()) === 1, 'the progress page has no heading');
  await resultHead(page);
  await audit(t, 'regeneration progress');
  await fitsPhone(t, 'progress');
  // The box as it is while the run goes, its bar full.
  await page.evaluate(() => {
    document.getElementById('showpro').style.display = '';
  });
  await audit(t, 'regeneration progress box');
  await fitsPhone(t, 'progress-box');
}

async function publicSite(t) {
  for (const address of publicPages) {
    await t.page.goto(t.url(address));
    await audit(t, `public ${address}`);
  }
}

async function noViolations() {
  check(found.length === 0, `axe found violations:\n${found.join('\n')}`);
}

const steps = [
  loginPage,
  logIn,
  consolePage('home', '/admin/base/menu.asp'),
  consolePage('editor (new)', `/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=${kNews}`),
  findArticle,
  consolePage('editor (existing)', editorOf),
  consolePage('list of every category', '/admin/news/NewsManage.asp'),
  consolePage('categories', '/admin/news/CategoryManage.asp'),
  consolePage('users', '/admin/base/UserManage.asp'),
  consolePage('settings', '/admin/base/Config.asp'),
  consolePage('topics', '/admin/Specialty/SpecialtyManage.asp'),
  consolePage('reviews', '/admin/news/ReviewManage.asp'),
  consolePage('media library', '/admin/news/Media.asp'),
  consolePage('regeneration', '/admin/news/NewsRef.asp'),
  consolePage('revisions', (t) => `/admin/news/NewsRevisions.asp?NewsID=${t.state.id}`),
  consolePage('events', '/admin/base/Events.asp'),
  consolePage('password', '/admin/base/Password.asp'),
  donePage,
  conflictPage,
  successBox,
  failureBox,
  progressPage,
  publicSite,
  noViolations,
];

const [base, shots] = process.argv.slice(2);
process.exit(await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD }));
